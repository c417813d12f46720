/*
 * Measures text in native units. ScreenPixelsPerInch asks the primary screen only when a GUI
 * application exists, and otherwise uses 96. The constructor scales the font by the zoom, then
 * sets how many native units one screen pixel covers at that zoom. Width and the line height
 * convert font-metric pixels with that factor.
 */
#include "report/text_metrics.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <algorithm>

namespace rep {

double ScreenPixelsPerInch() {
  // qobject_cast yields nullptr both without an application and with a non-GUI one, and then no
  // screen is asked.
  const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                              ? QGuiApplication::primaryScreen()
                              : nullptr;
  return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

TRepTextMetrics::TRepTextMetrics(const QFont& font, int zoom) : scaledFont_(font) {
  // A zoom below 1 percent is taken as 1.
  const double scale = std::max(1, zoom) / 100.0;
  if (font.pointSizeF() > 0) {
    scaledFont_.setPointSizeF(font.pointSizeF() * scale);
  } else if (font.pixelSize() > 0) {
    // Rounded to the nearest whole pixel, at least 1. For example, 13 px at 150% becomes 20.
    scaledFont_.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale + 0.5)));
  }
  // At 96 dpi and zoom 100 one pixel is 254 / 96 ≈ 2.65 native units. At zoom 200 it is half that.
  nativePerPixel_ = 254.0 / ScreenPixelsPerInch() / scale;
  lineHeight_ = QFontMetricsF(scaledFont_).height() * nativePerPixel_;
}

double TRepTextMetrics::Width(std::string_view utf8Text) const {
  const QString text = QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size()));
  return QFontMetricsF(scaledFont_).horizontalAdvance(text) * nativePerPixel_;
}

}  // namespace rep
