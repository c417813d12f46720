// Fonts and colours of the till's dialogs. The screens were drawn with fonts that a till running
// here does not have; a plain sans serif stands in for all of them, at the drawn pixel size.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace till::style {

inline const QColor kLime(0x00, 0xFF, 0x00);
inline const QColor kYellow(0xFF, 0xFF, 0x00);
inline const QColor kRed(0xFF, 0x00, 0x00);
inline const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

inline QFont PixelFont(int pixels, bool bold) {
  QFont font("Liberation Sans");
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Fills the widget's background with `color`.
inline void Fill(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  palette.setColor(widget.backgroundRole(), color);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

}  // namespace till::style
