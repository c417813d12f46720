// The place a band is being printed at, as its controls see it while they print.
#pragma once

#include "report/printer_target.h"

namespace rep {

class TRepPrintArea {
 public:
  TRepPrintArea(TRepPrinterTarget& target, bool draw, int zoom, const TRepRect& band)
      : target_(target), draw_(draw), zoom_(zoom), band_(band) {}
  virtual ~TRepPrintArea() = default;

  TRepPrinterTarget& Target() const { return target_; }
  // False in a preparation pass: everything is laid out, nothing is drawn.
  bool Draw() const { return draw_; }
  int Zoom() const { return zoom_; }
  // The band's rectangle at its designed height.
  const TRepRect& Band() const { return band_; }

  // Height the band has gained in this printing for growing texts.
  virtual double ExtraHeight() const = 0;
  // Asks the band for one more text line of `lineHeight`; `firstGrowth` tells that the asking
  // control has not grown yet in this printing. False when the page has no room for it.
  virtual bool Expand(double lineHeight, bool firstGrowth) = 0;

 private:
  TRepPrinterTarget& target_;
  bool draw_;
  int zoom_;
  TRepRect band_;
};

}  // namespace rep
