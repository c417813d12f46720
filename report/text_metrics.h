// Text measurement for report layout, in native units (0.1 mm). Widths come from the screen font
// scaled by the report's zoom, as the designer showed them; the line height is the height of a
// text line of the font. Needs a Qt GUI application (the offscreen platform serves in tests).
#pragma once

#include <QFont>
#include <string_view>

namespace rep {

class TRepTextMetrics {
 public:
  // `zoom` in percent.
  TRepTextMetrics(const QFont& font, int zoom);

  double Width(std::string_view utf8Text) const;
  double LineHeight() const { return lineHeight_; }
  // One screen pixel at the zoom, the least step of a measured size.
  double Pixel() const { return nativePerPixel_; }

 private:
  QFont scaledFont_;
  double nativePerPixel_;
  double lineHeight_;
};

// The screen's logical resolution (96 when there is no screen).
double ScreenPixelsPerInch();

}  // namespace rep
