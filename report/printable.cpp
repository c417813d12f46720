/*
 * Places a control on its band and takes its font from the band unless the control sets one.
 */
#include "report/printable.h"

#include "report/band.h"

namespace rep {

TRepPrintable::TRepPrintable(TRepBand& band) : band_(&band) { size_.SetOwner(band.UnitOwner()); }

TRepFont TRepPrintable::Font() const { return font_ ? *font_ : band_->Font(); }

double TRepPrintable::PlacedLeft(const TRepPrintArea& area) const {
  const TRepRect& band = area.Band();
  // Band 50 wide 1000, control 200: right justify gives 850, centre 450; left justify ignores the
  // control's own Left.
  if (!alignToBand_) return band.left + size_.NativeLeft();
  switch (alignment_) {
    case taRightJustify:
      return band.left + band.width - size_.NativeWidth();
    case taCenter:
      return band.left + (band.width - size_.NativeWidth()) / 2;
    case taLeftJustify:
      break;
  }
  return band.left;
}

}  // namespace rep
