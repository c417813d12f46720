/*
 * Draws the shape in its rectangle, positioned from the band's top, and then its frame, but only
 * when the area draws.
 */
#include "report/shape.h"

namespace rep {

void TRepShape::Print(TRepPrintArea& area) {
  if (!area.Draw()) return;
  const TRepRect rect{PlacedLeft(area), area.Band().top + Size().NativeTop(), Size().NativeWidth(),
                      Size().NativeHeight()};
  area.Target().DrawShape(shape_, rect, pen_, brush_);
  Frame().Draw(area.Target(), rect);
}

}  // namespace rep
