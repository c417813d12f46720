/*
 * Gives a page its default lengths, checks the column count, and works out the paper as it lies
 * for printing: a standard size's portrait dimensions, swapped in landscape, or the page's own
 * dimensions.
 */
#include "report/page.h"

#include <stdexcept>

namespace rep {

// The seven lengths follow the order in page.h, so the Get and Native indexes below depend on it;
// 2970 and 2100 match A4's standard dimensions, the default paper size.
TRepPage::TRepPage() : TRepLengthList({TRepAxis::Vertical, TRepAxis::Vertical, TRepAxis::Vertical,
                                       TRepAxis::Horizontal, TRepAxis::Horizontal, TRepAxis::Horizontal,
                                       TRepAxis::Horizontal},
                                      {100, 2970, 100, 2100, 100, 100, 0}) {}

void TRepPage::SetColumns(int columns) {
  if (columns < 1) throw std::invalid_argument("a page has at least one column");
  columns_ = columns;
}

double TRepPage::PaperWidth() const {
  const auto standard = StandardPaperDimensions(paperSize_);
  // Native(3) is the page's own Width, which is returned unswapped whatever the orientation.
  if (!standard) return Native(3);
  return orientation_ == poLandscape ? standard->length : standard->width;
}

double TRepPage::PaperLength() const {
  const auto standard = StandardPaperDimensions(paperSize_);
  // Native(1) is the page's own Length, which is not swapped either.
  if (!standard) return Native(1);
  return orientation_ == poLandscape ? standard->width : standard->length;
}

}  // namespace rep
