// A report font: the typeface, size and style, and the colour text is printed in.
#pragma once

#include <QColor>
#include <QFont>

namespace rep {

class TRepFont : public QFont {
 public:
  TRepFont() = default;
  explicit TRepFont(const QFont& font, const QColor& color = Qt::black) : QFont(font), color_(color) {}
  // Size in points.
  TRepFont(const QString& family, double pointSize, bool bold = false) {
    setFamily(family);
    setPointSizeF(pointSize);
    setBold(bold);
  }

  const QColor& Color() const { return color_; }
  void SetColor(const QColor& color) { color_ = color; }

 private:
  QColor color_ = Qt::black;
};

}  // namespace rep
