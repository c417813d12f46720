/*
 * Records a page as a sequence of drawing commands and replays it on any QPainter. The Draw and
 * Fill methods store plain values: fonts as a family, flags and a pixel size at the picture's
 * vertical resolution, and pens and brushes with unrecordable styles made solid. Play maps the
 * picture's pixel rectangle onto a target rectangle and hands each command to TPlayer through
 * std::visit, which turns the stored values back into Qt pens, brushes and fonts.
 */
#include "platform/print/page_picture.h"

#include <QPaintDevice>
#include <QPainter>

namespace print {
namespace {

QPen ToPen(const TPicturePen& pen) {
  QPen qpen(pen.color);
  qpen.setWidthF(pen.width);
  qpen.setStyle(pen.style);
  return qpen;
}

QBrush ToBrush(const TPictureBrush& brush) { return QBrush(brush.color, brush.style); }

// A font as large in device pixels as the recorded one was in picture pixels; the painter's
// transform then stretches it with everything else.
QFont ToFont(const TPictureFont& font, const QPaintDevice& device) {
  QFont qfont(font.family);
  // Points are pixels * 72 / dpi: a 16-pixel font on a 96-dpi device becomes 12 points, 16 device
  // pixels high before the painter's scaling.
  qfont.setPointSizeF(font.pixelSize * 72.0 / device.logicalDpiY());
  qfont.setWeight(static_cast<QFont::Weight>(font.weight));
  qfont.setItalic(font.italic);
  qfont.setUnderline(font.underline);
  qfont.setStrikeOut(font.strikeOut);
  return qfont;
}

class TPlayer {
 public:
  explicit TPlayer(QPainter& painter) : painter_(painter) {}

  void operator()(const TFillCommand& fill) const { painter_.fillRect(fill.rect, fill.color); }
  void operator()(const TTextCommand& text) const {
    painter_.setFont(ToFont(text.font, *painter_.device()));
    painter_.setPen(text.color);
    // A box that cannot clip: the text starts at its top left corner.
    const QRectF box(text.topLeft, QSizeF(1e6, 1e6));
    painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text.text);
  }
  void operator()(const TRectangleCommand& rectangle) const {
    painter_.setPen(ToPen(rectangle.pen));
    painter_.setBrush(ToBrush(rectangle.brush));
    painter_.drawRect(rectangle.rect);
  }
  void operator()(const TEllipseCommand& ellipse) const {
    painter_.setPen(ToPen(ellipse.pen));
    painter_.setBrush(ToBrush(ellipse.brush));
    painter_.drawEllipse(ellipse.rect);
  }
  void operator()(const TLineCommand& line) const {
    painter_.setPen(ToPen(line.pen));
    painter_.drawLine(line.from, line.to);
  }

 private:
  QPainter& painter_;
};

// Gradients, textures and custom dashes have no byte form: they record as solid.
TPicturePen Recordable(TPicturePen pen) {
  // Relies on Qt's enum order: every style above the last recordable one is replaced.
  if (pen.style > Qt::DashDotDotLine) pen.style = Qt::SolidLine;
  return pen;
}

TPictureBrush Recordable(TPictureBrush brush) {
  if (brush.style > Qt::DiagCrossPattern) brush.style = Qt::SolidPattern;
  return brush;
}

}  // namespace

TPagePicture::TPagePicture(QSize size, double pixelsPerInchX, double pixelsPerInchY)
    : size_(size), pixelsPerInchX_(pixelsPerInchX), pixelsPerInchY_(pixelsPerInchY) {}

// Pixels divided by pixels per inch, times 254, give tenths of a millimetre: 960 pixels at 96 per
// inch is 10 inches, 2540.
QSizeF TPagePicture::NativeSize() const {
  return {size_.width() * 254.0 / pixelsPerInchX_, size_.height() * 254.0 / pixelsPerInchY_};
}

void TPagePicture::FillRect(const QRectF& rect, const QColor& color) { commands_.push_back(TFillCommand{rect, color}); }

void TPagePicture::DrawText(const QPointF& topLeft, const QFont& font, const QColor& color, const QString& text) {
  TPictureFont recorded;
  recorded.family = font.family();
  // Point sizes become pixels at the picture's vertical resolution (12 pt at 96 per inch is 16
  // pixels); a font set in pixels keeps its pixel size.
  recorded.pixelSize = font.pointSizeF() > 0 ? font.pointSizeF() * pixelsPerInchY_ / 72.0 : font.pixelSize();
  recorded.weight = font.weight();
  recorded.italic = font.italic();
  recorded.underline = font.underline();
  recorded.strikeOut = font.strikeOut();
  commands_.push_back(TTextCommand{topLeft, recorded, color, text});
}

void TPagePicture::DrawRectangle(const QRectF& rect, const TPicturePen& pen, const TPictureBrush& brush) {
  commands_.push_back(TRectangleCommand{rect, Recordable(pen), Recordable(brush)});
}

void TPagePicture::DrawEllipse(const QRectF& rect, const TPicturePen& pen, const TPictureBrush& brush) {
  commands_.push_back(TEllipseCommand{rect, Recordable(pen), Recordable(brush)});
}

void TPagePicture::DrawLine(const QPointF& from, const QPointF& to, const TPicturePen& pen) {
  commands_.push_back(TLineCommand{from, to, Recordable(pen)});
}

void TPagePicture::Play(QPainter& painter, const QRectF& target) const {
  // An empty size leaves no scale to compute below, so nothing is drawn.
  if (size_.isEmpty()) return;
  // save and restore leave the caller's pen, brush, font, transform and clip as they were.
  painter.save();
  painter.translate(target.topLeft());
  // Maps picture pixels onto the target: an 800-pixel-wide picture in a 400-wide target scales by
  // 0.5.
  painter.scale(target.width() / size_.width(), target.height() / size_.height());
  // Set after the transform, the clip is in picture pixels and keeps all drawing inside the page.
  painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(size_)));
  const TPlayer player(painter);
  // Commands replay in recording order, so later ones paint over earlier ones.
  for (const TPictureCommand& command : commands_) std::visit(player, command);
  painter.restore();
}

}  // namespace print
