/*
 * Keeps one process-wide scale factor and applies it to lengths, fonts and whole windows.
 * ScaleWindow walks a window's widget tree depth first through ScaleWidget, scaling size limits,
 * the geometry no layout places and fonts set on the widget itself, and stops descending at any
 * TDesignScalable, which scales its own content. SetDesignScale sets the factor and rescales the
 * application font from the font captured on its first call.
 */
#include "platform/ui/design_scale.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace ui {
namespace {

double& Factor() {
  // A function-local static, so the factor is 1 until SetDesignScale runs.
  static double factor = 1;
  return factor;
}

QSize ScaledLimit(QSize size, double factor) {
  const auto scale = [factor](int length) {
    // An unbounded limit stays unbounded rather than being multiplied.
    return length >= QWIDGETSIZE_MAX ? length : Scaled(length, factor);
  };
  return QSize(scale(size.width()), scale(size.height()));
}

bool PlacedByLayout(const QWidget& widget) {
  const QWidget* parent = widget.parentWidget();
  // A widget its parent's layout places keeps the geometry the layout gives it.
  return parent != nullptr && parent->layout() != nullptr && parent->layout()->indexOf(&widget) >= 0;
}

void ScaleWidget(QWidget& widget, double factor, bool isWindow) {
  // The geometry is read first: a limit that changes may resize the widget.
  const QRect design = widget.geometry();
  widget.setMinimumSize(ScaledLimit(widget.minimumSize(), factor));
  widget.setMaximumSize(ScaledLimit(widget.maximumSize(), factor));
  if (isWindow) {
    widget.resize(Scaled(design.width(), factor), Scaled(design.height(), factor));
  } else if (!PlacedByLayout(widget)) {
    const int left = Scaled(design.x(), factor);
    const int top = Scaled(design.y(), factor);
    // Width and height come from the scaled far edges: x 11 and width 11 at 1.5 give left
    // lround(16.5) = 17 and right 33, so width 16, and the neighbour ending at 11 ends at 17 too.
    widget.setGeometry(left, top, Scaled(design.x() + design.width(), factor) - left,
                       Scaled(design.y() + design.height(), factor) - top);
  }
  if (widget.testAttribute(Qt::WA_SetFont)) widget.setFont(ScaledFont(widget.font(), factor));
  if (auto* scalable = dynamic_cast<TDesignScalable*>(&widget)) {
    scalable->ScaleDesign(factor);
    return;
  }
  for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow()) ScaleWidget(*child, factor, false);
}

}  // namespace

double DesignScale() {
  return Factor();
}

int Scaled(int designPixels) {
  return Scaled(designPixels, Factor());
}

int Scaled(int designPixels, double factor) {
  return static_cast<int>(std::lround(designPixels * factor));
}

QFont ScaledFont(QFont font, double factor) {
  if (font.pixelSize() > 0)
    font.setPixelSize(std::max(1, Scaled(font.pixelSize(), factor)));
  else
    font.setPointSizeF(font.pointSizeF() * factor);
  return font;
}

void SetDesignScale(double factor) {
  // Captured on the first call only, so every later factor scales the designed font instead of
  // compounding: setting 2 and then 1 gives back the designed font.
  static const QFont designed = QApplication::font();
  Factor() = factor;
  QApplication::setFont(ScaledFont(designed, factor));
}

double FitScale(QSize design, QSize screen) {
  return std::min(static_cast<double>(screen.width()) / design.width(),
                  static_cast<double>(screen.height()) / design.height());
}

void ScaleWindow(QWidget& window, double factor) {
  ScaleWidget(window, factor, true);
}

}  // namespace ui
