// A recorded page: the drawing calls of one page, in the pixels of the resolution it was
// recorded at, kept as our own display list. It is stored as bytes in a page list and played
// back onto any painter, stretched over a target rectangle (a preview, a printer page, an image).
//
// Byte form, little-endian: the signature "ZPIC", a 16-bit format version (1), width and height
// in pixels (32-bit), the resolution in pixels per inch across and down (doubles), the number of
// commands (32-bit), then each command as a one-byte kind followed by its fields in the order of
// the structs below (colours as 32-bit ARGB, texts as UTF-8 with a 32-bit length).
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <variant>
#include <vector>

class QPainter;

namespace print {

// Bytes that are not a recorded page.
class EPagePictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPicturePen {
  QColor color = Qt::black;
  double width = 1;  // pixels; 0 is the thinnest line the device draws
  Qt::PenStyle style = Qt::SolidLine;
  bool operator==(const TPicturePen&) const = default;
};

struct TPictureBrush {
  QColor color = Qt::white;
  Qt::BrushStyle style = Qt::SolidPattern;
  bool operator==(const TPictureBrush&) const = default;
};

struct TPictureFont {
  QString family;
  double pixelSize = 0;  // height of the font's em in picture pixels
  int weight = QFont::Normal;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool operator==(const TPictureFont&) const = default;
};

struct TFillCommand {
  QRectF rect;
  QColor color;
  bool operator==(const TFillCommand&) const = default;
};

// `topLeft` is the top of the text line.
struct TTextCommand {
  QPointF topLeft;
  TPictureFont font;
  QColor color;
  QString text;
  bool operator==(const TTextCommand&) const = default;
};

struct TRectangleCommand {
  QRectF rect;
  TPicturePen pen;
  TPictureBrush brush;
  bool operator==(const TRectangleCommand&) const = default;
};

struct TEllipseCommand {
  QRectF rect;
  TPicturePen pen;
  TPictureBrush brush;
  bool operator==(const TEllipseCommand&) const = default;
};

struct TLineCommand {
  QPointF from;
  QPointF to;
  TPicturePen pen;
  bool operator==(const TLineCommand&) const = default;
};

using TPictureCommand = std::variant<TFillCommand, TTextCommand, TRectangleCommand, TEllipseCommand, TLineCommand>;

class TPagePicture {
 public:
  TPagePicture(QSize size, double pixelsPerInchX, double pixelsPerInchY);

  QSize Size() const { return size_; }
  double PixelsPerInchX() const { return pixelsPerInchX_; }
  double PixelsPerInchY() const { return pixelsPerInchY_; }
  // The picture's size in 0.1 mm.
  QSizeF NativeSize() const;
  const std::vector<TPictureCommand>& Commands() const { return commands_; }

  void FillRect(const QRectF& rect, const QColor& color);
  // A font given in points is recorded at the picture's resolution.
  void DrawText(const QPointF& topLeft, const QFont& font, const QColor& color, const QString& text);
  void DrawRectangle(const QRectF& rect, const TPicturePen& pen, const TPictureBrush& brush);
  void DrawEllipse(const QRectF& rect, const TPicturePen& pen, const TPictureBrush& brush);
  void DrawLine(const QPointF& from, const QPointF& to, const TPicturePen& pen);

  // Plays the calls onto `painter`, the picture stretched over `target` (painter coordinates).
  void Play(QPainter& painter, const QRectF& target) const;

  std::vector<uint8_t> ToBytes() const;
  // Raises EPagePictureError for anything but a whole, well-formed picture.
  static TPagePicture FromBytes(std::span<const uint8_t> bytes);

 private:
  QSize size_;
  double pixelsPerInchX_;
  double pixelsPerInchY_;
  std::vector<TPictureCommand> commands_;
};

}  // namespace print
