#include "report/paper.h"

#include <array>

namespace rep {

std::optional<TRepPaperDimensions> StandardPaperDimensions(TRepPaperSize size) {
  // Indexed by the size's code; Default and Custom have none.
  static constexpr std::array<TRepPaperDimensions, 28> kDimensions{{
      {0, 0},          // Default
      {2159, 2794},    // Letter 8.5 x 11 in
      {2159, 2794},    // LetterSmall
      {2794, 4318},    // Tabloid 11 x 17 in
      {4318, 2794},    // Ledger 17 x 11 in
      {2159, 3556},    // Legal 8.5 x 14 in
      {1397, 2159},    // Statement 5.5 x 8.5 in
      {1842, 2667},    // Executive 7.25 x 10.5 in
      {2970, 4200},    // A3
      {2100, 2970},    // A4
      {2100, 2970},    // A4Small
      {1480, 2100},    // A5
      {2500, 3540},    // B4
      {1820, 2570},    // B5
      {2159, 3302},    // Folio 8.5 x 13 in
      {2150, 2750},    // Quarto
      {2540, 3556},    // 10 x 14 in
      {2794, 4318},    // 11 x 17 in
      {2159, 2794},    // Note
      {984, 2254},     // envelope #9
      {1048, 2413},    // envelope #10
      {1143, 2635},    // envelope #11
      {1207, 2794},    // envelope #12
      {1270, 2921},    // envelope #14
      {4318, 5588},    // C sheet 17 x 22 in
      {5588, 8636},    // D sheet 22 x 34 in
      {8636, 11176},   // E sheet 34 x 44 in
      {0, 0},          // Custom
  }};
  if (size == TRepPaperSize::Default || size == TRepPaperSize::Custom) return std::nullopt;
  const auto index = static_cast<std::size_t>(size);
  if (index >= kDimensions.size()) return std::nullopt;
  return kDimensions[index];
}

}  // namespace rep
