// Paper sizes and orientation of a report page, with the dimensions of the standard sizes.
#pragma once

#include <optional>

namespace rep {

// Codes 0 to 27, as stored with a report definition.
enum class TRepPaperSize {
  Default, Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5, B4, B5,
  Folio, Quarto, qr10X14, qr11X17, Note, Env9, Env10, Env11, Env12, Env14, CSheet, DSheet, ESheet, Custom,
};

enum TRepOrientation { poPortrait, poLandscape };

// Width and length in 0.1 mm, portrait.
struct TRepPaperDimensions {
  int width;
  int length;
};

// The standard dimensions of a named size; nothing for Default and Custom, whose dimensions are the
// page's own.
std::optional<TRepPaperDimensions> StandardPaperDimensions(TRepPaperSize size);

}  // namespace rep
