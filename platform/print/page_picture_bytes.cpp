// The byte form of a recorded page (see page_picture.h).
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <cmath>

#include "platform/print/page_picture.h"

namespace print {
namespace {

// The four signature bytes are written raw, with no length prefix, and FromBytes compares them
// before it reads anything else.
constexpr char kSignature[4] = {'Z', 'P', 'I', 'C'};
constexpr quint16 kFormatVersion = 1;
// Larger than any paper at any printer's resolution; guards the preview against absurd sizes.
constexpr qint32 kMaxSide = 200000;

// Kinds start at 1, so a zero byte is never a valid command kind and falls into FromBytes' default
// case.
enum class TKind : quint8 { Fill = 1, Text, Rectangle, Ellipse, Line };

// Wraps a little-endian, double-precision QDataStream over a QByteArray. The streaming operators
// lay out each field in the order page_picture.h documents, and the call operators make the writer
// a visitor for std::visit, writing a kind byte followed by that command's fields.
class TWriter {
 public:
  explicit TWriter(QByteArray& bytes) : stream_(&bytes, QIODevice::WriteOnly) {
    stream_.setByteOrder(QDataStream::LittleEndian);
    stream_.setFloatingPointPrecision(QDataStream::DoublePrecision);
  }

  TWriter& operator<<(double value) { return stream_ << value, *this; }
  TWriter& operator<<(qint32 value) { return stream_ << value, *this; }
  TWriter& operator<<(quint32 value) { return stream_ << value, *this; }
  TWriter& operator<<(quint16 value) { return stream_ << value, *this; }
  TWriter& operator<<(quint8 value) { return stream_ << value, *this; }
  // A flag takes one byte, 0 or 1, which TReader::Flag reads back as any non-zero value.
  TWriter& operator<<(bool value) { return *this << quint8{value}; }
  TWriter& operator<<(TKind kind) { return *this << static_cast<quint8>(kind); }
  // The colour goes out as its 32-bit ARGB value, and TReader::Color rebuilds it with
  // QColor::fromRgba.
  TWriter& operator<<(const QColor& color) { return *this << static_cast<quint32>(color.rgba()); }
  // QDataStream writes a QByteArray as a 32-bit length followed by the bytes, and TReader::Text
  // reads that same framing.
  TWriter& operator<<(const QString& text) { return stream_ << text.toUtf8(), *this; }
  TWriter& operator<<(const QPointF& point) { return *this << point.x() << point.y(); }
  TWriter& operator<<(const QRectF& rect) { return *this << rect.x() << rect.y() << rect.width() << rect.height(); }
  TWriter& operator<<(const TPicturePen& pen) {
    return *this << pen.color << pen.width << static_cast<quint8>(pen.style);
  }
  TWriter& operator<<(const TPictureBrush& brush) { return *this << brush.color << static_cast<quint8>(brush.style); }
  TWriter& operator<<(const TPictureFont& font) {
    // The weight is narrowed to 16 bits, and TReader::Font accepts only weights from 1 to 1000
    // when reading it back.
    return *this << font.family << font.pixelSize << static_cast<quint16>(font.weight) << font.italic << font.underline
                 << font.strikeOut;
  }

  void operator()(const TFillCommand& fill) { *this << TKind::Fill << fill.rect << fill.color; }
  void operator()(const TTextCommand& text) { *this << TKind::Text << text.topLeft << text.font << text.color << text.text; }
  void operator()(const TRectangleCommand& shape) { *this << TKind::Rectangle << shape.rect << shape.pen << shape.brush; }
  void operator()(const TEllipseCommand& shape) { *this << TKind::Ellipse << shape.rect << shape.pen << shape.brush; }
  void operator()(const TLineCommand& line) { *this << TKind::Line << line.from << line.to << line.pen; }

  QDataStream& Stream() { return stream_; }

 private:
  QDataStream stream_;
};

[[noreturn]] void RaiseCorrupt() { throw EPagePictureError("not a recorded page, or a damaged one"); }

// Mirrors TWriter field for field. After every read, Check turns a short or failed read into
// EPagePictureError. Number refuses NaN and infinity, and enum fields are range-checked before
// they are cast.
class TReader {
 public:
  explicit TReader(const QByteArray& bytes) : stream_(bytes) {
    stream_.setByteOrder(QDataStream::LittleEndian);
    stream_.setFloatingPointPrecision(QDataStream::DoublePrecision);
  }

  template <typename T>
  T Read() {
    T value{};
    stream_ >> value;
    // When the data runs out, QDataStream sets a non-Ok status instead of failing, so this check
    // is what stops a truncated page.
    Check();
    return value;
  }
  double Number() {
    const auto value = Read<double>();
    if (!std::isfinite(value)) RaiseCorrupt();
    return value;
  }
  bool Flag() { return Read<quint8>() != 0; }
  QColor Color() { return QColor::fromRgba(Read<quint32>()); }
  QString Text() {
    const auto utf8 = Read<QByteArray>();
    return QString::fromUtf8(utf8);
  }
  QPointF Point() {
    // The fields are read one step at a time so the bytes are consumed in the order they were
    // written.
    const double x = Number();
    return {x, Number()};
  }
  QRectF Rect() {
    const double x = Number();
    const double y = Number();
    const double width = Number();
    return {x, y, width, Number()};
  }
  TPicturePen Pen() {
    TPicturePen pen;
    pen.color = Color();
    pen.width = Number();
    const auto style = Read<quint8>();
    // Only NoPen through DashDotDotLine are accepted, which keeps CustomDashLine and any unknown
    // byte out.
    if (style > Qt::DashDotDotLine) RaiseCorrupt();
    pen.style = static_cast<Qt::PenStyle>(style);
    return pen;
  }
  TPictureBrush Brush() {
    TPictureBrush brush;
    brush.color = Color();
    const auto style = Read<quint8>();
    // Only NoBrush through DiagCrossPattern are accepted, which excludes the gradient and texture
    // styles.
    if (style > Qt::DiagCrossPattern) RaiseCorrupt();
    brush.style = static_cast<Qt::BrushStyle>(style);
    return brush;
  }
  TPictureFont Font() {
    TPictureFont font;
    font.family = Text();
    font.pixelSize = Number();
    font.weight = Read<quint16>();
    if (font.weight < 1 || font.weight > 1000) RaiseCorrupt();
    font.italic = Flag();
    font.underline = Flag();
    font.strikeOut = Flag();
    return font;
  }
  bool AtEnd() const { return stream_.atEnd(); }

 private:
  void Check() const {
    if (stream_.status() != QDataStream::Ok) RaiseCorrupt();
  }
  QDataStream stream_;
};

}  // namespace

std::vector<uint8_t> TPagePicture::ToBytes() const {
  QByteArray bytes;
  {
    TWriter writer(bytes);
    writer.Stream().writeRawData(kSignature, sizeof kSignature);
    writer << kFormatVersion << qint32{size_.width()} << qint32{size_.height()} << pixelsPerInchX_ << pixelsPerInchY_
           << static_cast<quint32>(commands_.size());
    // std::visit calls the writer's operator() for whichever alternative the command holds.
    for (const TPictureCommand& command : commands_) std::visit(writer, command);
  }
  return {bytes.begin(), bytes.end()};
}

TPagePicture TPagePicture::FromBytes(std::span<const uint8_t> bytes) {
  // fromRawData wraps the caller's bytes without taking ownership, so `data` is only used within
  // this call.
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
  if (!data.startsWith(QByteArray::fromRawData(kSignature, sizeof kSignature))) RaiseCorrupt();
  // The reader starts right after the signature, at the version field.
  TReader reader(data.mid(sizeof kSignature));
  if (reader.Read<quint16>() != kFormatVersion) RaiseCorrupt();
  const auto width = reader.Read<qint32>();
  const auto height = reader.Read<qint32>();
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) RaiseCorrupt();
  const double ppiX = reader.Number();
  const double ppiY = reader.Number();
  // The resolutions have already been checked as finite by Number; this check also refuses zero
  // and negative values.
  if (ppiX <= 0 || ppiY <= 0) RaiseCorrupt();
  TPagePicture picture(QSize(width, height), ppiX, ppiY);
  const auto count = reader.Read<quint32>();
  // Nothing is reserved from `count`, so a damaged count only costs reads until the stream runs
  // short and raises.
  for (quint32 i = 0; i < count; ++i) {
    // Any byte can be cast here; values outside TKind reach the default case and are refused.
    switch (static_cast<TKind>(reader.Read<quint8>())) {
      case TKind::Fill: {
        const QRectF rect = reader.Rect();
        // Earlier fields are read into locals first, so each command's fields are taken in their
        // written order.
        picture.commands_.push_back(TFillCommand{rect, reader.Color()});
        break;
      }
      case TKind::Text: {
        const QPointF topLeft = reader.Point();
        const TPictureFont font = reader.Font();
        const QColor color = reader.Color();
        picture.commands_.push_back(TTextCommand{topLeft, font, color, reader.Text()});
        break;
      }
      case TKind::Rectangle: {
        const QRectF rect = reader.Rect();
        const TPicturePen pen = reader.Pen();
        picture.commands_.push_back(TRectangleCommand{rect, pen, reader.Brush()});
        break;
      }
      case TKind::Ellipse: {
        const QRectF rect = reader.Rect();
        const TPicturePen pen = reader.Pen();
        picture.commands_.push_back(TEllipseCommand{rect, pen, reader.Brush()});
        break;
      }
      case TKind::Line: {
        const QPointF from = reader.Point();
        const QPointF to = reader.Point();
        picture.commands_.push_back(TLineCommand{from, to, reader.Pen()});
        break;
      }
      default:
        RaiseCorrupt();
    }
  }
  // Bytes left over after the last command also mark the data as not a whole picture.
  if (!reader.AtEnd()) RaiseCorrupt();
  return picture;
}

}  // namespace print
