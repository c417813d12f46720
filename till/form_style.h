// Fonts, colours and buttons of the till's screens. The screens were drawn with fonts that a till
// running here does not have; a plain sans serif stands in for all of them, at the drawn pixel size.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QString>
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

// A push button at `geometry`.
inline QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(geometry);
  return button;
}

// A button that takes no focus when tapped: screens that type into a text field keep the focus
// there, so typing on a physical keyboard goes on where the keys left off.
inline QPushButton* MakeKey(QWidget* parent, const QString& caption, const QRect& geometry) {
  QPushButton* button = MakeButton(parent, caption, geometry);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace till::style
