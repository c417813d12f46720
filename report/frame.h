// Lines drawn around a report object (a page, a band, a control): solid strips along the inside of
// its rectangle, each a whole number of device pixels thick.
#pragma once

#include <QColor>

#include "report/printer_target.h"

namespace rep {

enum TRepPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TRepFrame {
 public:
  bool DrawTop() const { return drawTop_; }
  void SetDrawTop(bool value) { drawTop_ = value; }
  bool DrawBottom() const { return drawBottom_; }
  void SetDrawBottom(bool value) { drawBottom_ = value; }
  bool DrawLeft() const { return drawLeft_; }
  void SetDrawLeft(bool value) { drawLeft_ = value; }
  bool DrawRight() const { return drawRight_; }
  void SetDrawRight(bool value) { drawRight_ = value; }
  void SetDrawAll(bool value) { drawTop_ = drawBottom_ = drawLeft_ = drawRight_ = value; }
  const QColor& Color() const { return color_; }
  void SetColor(const QColor& color) { color_ = color; }
  // Kept with the frame, but the strips print solid whatever the style.
  TRepPenStyle Style() const { return style_; }
  void SetStyle(TRepPenStyle style) { style_ = style; }
  // Points (1/72 inch). 0 draws nothing; any positive width is at least one pixel, and so is -1
  // (a hairline).
  double Width() const { return width_; }
  void SetWidth(double width) { width_ = width; }

  // The strip thickness on a device of this resolution.
  int PixelWidth(double pixelsPerInch) const;
  // How far the drawn sides move text inside the rectangle, in native units.
  double TopOffset(const TRepPrinterTarget& target) const;
  double LeftOffset(const TRepPrinterTarget& target) const;
  double RightOffset(const TRepPrinterTarget& target) const;
  void Draw(TRepPrinterTarget& target, const TRepRect& rect) const;

 private:
  bool drawTop_ = false;
  bool drawBottom_ = false;
  bool drawLeft_ = false;
  bool drawRight_ = false;
  QColor color_ = Qt::black;
  TRepPenStyle style_ = psSolid;
  double width_ = 1;
};

}  // namespace rep
