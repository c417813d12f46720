/*
 * Converts a frame's width in points to whole device pixels. That pixel count is used both to draw
 * the chosen sides as strips and to tell how far drawn sides push content inward, in native units.
 */
#include "report/frame.h"

#include <algorithm>
#include <cmath>

namespace rep {

int TRepFrame::PixelWidth(double pixelsPerInch) const {
  if (width_ == 0) return 0;
  if (width_ < 0) return 1;
  // Points become pixels at 72 points per inch, rounded but never below one: 1 pt at 300 ppi is
  // 4.17, so 4 pixels, and at 96 ppi 1.33, so 1.
  return std::max(1, static_cast<int>(std::lround(width_ / 72.0 * pixelsPerInch)));
}

double TRepFrame::TopOffset(const TRepPrinterTarget& target) const {
  const double ppi = target.PixelsPerInchY();
  // The pixel thickness is converted back at 254 native units per inch, so 4 pixels at 300 ppi
  // shift content by about 3.39 units; the offset follows the whole-pixel strip, not the exact
  // point width.
  return drawTop_ ? PixelWidth(ppi) * 254.0 / ppi : 0;
}

double TRepFrame::LeftOffset(const TRepPrinterTarget& target) const {
  const double ppi = target.PixelsPerInchX();
  return drawLeft_ ? PixelWidth(ppi) * 254.0 / ppi : 0;
}

double TRepFrame::RightOffset(const TRepPrinterTarget& target) const {
  const double ppi = target.PixelsPerInchX();
  return drawRight_ ? PixelWidth(ppi) * 254.0 / ppi : 0;
}

void TRepFrame::Draw(TRepPrinterTarget& target, const TRepRect& rect) const {
  // Top and bottom strips are sized with the vertical resolution, left and right strips with the
  // horizontal one.
  const int horizontal = PixelWidth(target.PixelsPerInchY());
  const int vertical = PixelWidth(target.PixelsPerInchX());
  if (drawTop_ && horizontal > 0) target.FrameStrip(rect, TRepSide::Top, horizontal, color_);
  if (drawBottom_ && horizontal > 0) target.FrameStrip(rect, TRepSide::Bottom, horizontal, color_);
  if (drawLeft_ && vertical > 0) target.FrameStrip(rect, TRepSide::Left, vertical, color_);
  if (drawRight_ && vertical > 0) target.FrameStrip(rect, TRepSide::Right, vertical, color_);
}

}  // namespace rep
