// Drawing windows larger or smaller than designed, uniformly: every position, size and font is
// multiplied by one factor, so a screen laid out for one resolution fills a larger touch screen
// with the same picture. The factor is 1 (windows as designed) until the program sets another.
#pragma once

#include <QFont>
#include <QSize>

class QWidget;

namespace ui {

// A control that draws or places things of its own from design sizes (column widths, the fonts of
// generated children) and so scales them itself. Its children are its own business: a window's
// scaling does not descend into them.
class TDesignScalable {
 public:
  virtual void ScaleDesign(double factor) = 0;

 protected:
  ~TDesignScalable() = default;
};

// The factor for windows scaled from now on.
double DesignScale();
// Sets the factor and scales the application's default font to match (message boxes and windows
// without fonts of their own follow it). Setting 1 restores the fonts as designed.
void SetDesignScale(double factor);
// A design length in pixels at the current factor, or at `factor`.
int Scaled(int designPixels);
int Scaled(int designPixels, double factor);
// A design font at `factor`: its pixel size, or its point size, multiplied (at least 1 pixel).
QFont ScaledFont(QFont font, double factor);

// The largest factor at which `design` fits into `screen` in both directions.
double FitScale(QSize design, QSize screen);

// Scales a window built at its design size by `factor`: the size of the window, the geometry of
// every widget inside that no layout places (edges are scaled, so adjacent widgets stay
// adjacent), minimum and maximum sizes, and fonts set on a widget itself; a TDesignScalable
// scales its own content.
void ScaleWindow(QWidget& window, double factor);

}  // namespace ui
