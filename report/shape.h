// A drawn figure on a band: a rectangle, an ellipse, or lines through or along its rectangle.
#pragma once

#include <QBrush>
#include <QPen>

#include "report/printable.h"

namespace rep {

class TRepShape : public TRepPrintable {
 public:
  explicit TRepShape(TRepBand& band) : TRepPrintable(band) {}

  TRepShapeType Shape() const { return shape_; }
  void SetShape(TRepShapeType shape) { shape_ = shape; }
  const QPen& Pen() const { return pen_; }
  void SetPen(const QPen& pen) { pen_ = pen; }
  const QBrush& Brush() const { return brush_; }
  void SetBrush(const QBrush& brush) { brush_ = brush; }

  void Print(TRepPrintArea& area) override;

 private:
  TRepShapeType shape_ = qrsRectangle;
  QPen pen_{Qt::black};
  QBrush brush_{Qt::white};
};

}  // namespace rep
