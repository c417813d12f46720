/*
 * Tests recorded pages through their public methods. They check that the byte form gives back
 * equal commands, and that truncated, re-signed, zero-sized, unknown-kind and over-long byte
 * strings are refused with EPagePictureError. Playback is checked by painting into QImages and
 * looking at pixels, both for a scaled target rectangle and for where text lands.
 */
#include "platform/print/page_picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace print {
namespace {

TPagePicture SamplePicture() {
  // 96 ppi makes the point-to-pixel conversion easy to check: 9 pt is 12 pixels.
  TPagePicture picture(QSize(200, 100), 96, 96);
  picture.FillRect(QRectF(10, 10, 20, 20), QColor(255, 0, 0));
  QFont font("DejaVu Sans");
  font.setPointSizeF(9);
  font.setBold(true);
  font.setItalic(true);
  // The non-ASCII text checks that the UTF-8 round trip keeps the characters.
  picture.DrawText(QPointF(40, 5), font, Qt::blue, QString::fromUtf8("Totaal € 12,50"));
  picture.DrawRectangle(QRectF(100, 50, 30, 20), {Qt::green, 2, Qt::DashLine}, {Qt::yellow, Qt::SolidPattern});
  // A zero pen width and NoBrush are edge values that have to survive the round trip.
  picture.DrawEllipse(QRectF(140, 50, 30, 20), {Qt::black, 0, Qt::SolidLine}, {Qt::white, Qt::NoBrush});
  picture.DrawLine(QPointF(0, 99), QPointF(199, 99), {Qt::black, 1, Qt::SolidLine});
  return picture;
}

TEST(PagePicture, BytesGiveBackTheSameCalls) {
  const TPagePicture picture = SamplePicture();
  const TPagePicture copy = TPagePicture::FromBytes(picture.ToBytes());
  EXPECT_EQ(copy.Size(), picture.Size());
  EXPECT_EQ(copy.PixelsPerInchX(), 96);
  EXPECT_EQ(copy.Commands(), picture.Commands());
  // A font in points is kept in the picture's pixels: 9 pt at 96 ppi is 12 pixels.
  EXPECT_DOUBLE_EQ(std::get<TTextCommand>(copy.Commands()[1]).font.pixelSize, 12);
}

TEST(PagePicture, DamagedBytesAreRefused) {
  const std::vector<uint8_t> good = SamplePicture().ToBytes();
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  cases.emplace_back("empty", std::vector<uint8_t>{});
  // Each length cuts somewhere different. Three bytes stop inside the signature. Ten bytes keep
  // the signature, the version and the width but cut before the height. The last two lengths stop
  // inside the commands.
  for (const std::size_t length : {3UL, 10UL, good.size() / 2, good.size() - 1})
    cases.emplace_back("cut short", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
  auto signature = good;
  signature[0] = 'X';
  cases.emplace_back("other signature", signature);
  auto zeroWidth = good;
  // Offset 6 skips the 4 signature bytes and the 2 version bytes, so these 4 bytes are the width.
  std::fill_n(zeroWidth.begin() + 6, 4, 0);
  cases.emplace_back("zero width", zeroWidth);
  auto kind = good;
  // Offset 34 is 4 signature + 2 version + 8 size + 16 resolution + 4 count bytes, which is the
  // kind byte of the first command; 99 matches no TKind.
  kind[4 + 2 + 8 + 16 + 4] = 99;
  cases.emplace_back("unknown command", kind);
  auto trailing = good;
  trailing.push_back(0);
  // One extra byte after a complete picture fails the final AtEnd check in FromBytes.
  cases.emplace_back("trailing bytes", trailing);
  for (const auto& [name, bytes] : cases) EXPECT_THROW(TPagePicture::FromBytes(bytes), EPagePictureError) << name;
}

TEST(PagePicture, PlaysStretchedOverTheTargetRectangle) {
  TPagePicture picture(QSize(100, 50), 96, 96);
  picture.FillRect(QRectF(10, 10, 20, 10), Qt::red);
  picture.DrawLine(QPointF(0, 40), QPointF(99, 40), {Qt::blue, 1, Qt::SolidLine});

  QImage image(QSize(300, 200), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    // Twice the size, placed at (50, 50).
    picture.Play(painter, QRectF(50, 50, 200, 100));
  }
  // At twice the size, the fill (10,10,20,10) becomes (20,20,40,20), which covers x 70–109 and y
  // 70–89 in the image.
  EXPECT_EQ(image.pixelColor(50 + 20, 50 + 20), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(50 + 58, 50 + 38), QColor(Qt::red));
  // x = 112 lies just right of the scaled fill, whose last column is x = 109.
  EXPECT_EQ(image.pixelColor(50 + 62, 50 + 20), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(50 + 20, 50 + 42), QColor(Qt::white));
  // The line at y = 40 lands at 50 + 2 × 40 = 130.
  EXPECT_EQ(image.pixelColor(150, 50 + 80), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(20, 50 + 20), QColor(Qt::white)) << "nothing drawn outside the target";
}

TEST(PagePicture, TextIsDrawnFromTheTopOfItsLineAtTheRecordedSize) {
  TPagePicture picture(QSize(200, 100), 96, 96);
  QFont font("DejaVu Sans");
  font.setPixelSize(20);
  picture.DrawText(QPointF(30, 40), font, Qt::black, "MMMM");

  // Played onto an image of the same size and onto one of twice the size, the ink lies below
  // y = 40 and starts right of x = 30, and doubles with the target.
  for (const int scale : {1, 2}) {
    QImage image(QSize(200, 100) * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      picture.Play(painter, QRectF(0, 0, 200 * scale, 100 * scale));
    }
    // Collects the bounding box of every dark pixel.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // A gray level below 128 counts antialiased edges only when they are mostly ink.
        if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
      }
    }
    ASSERT_FALSE(ink.isEmpty()) << scale;
    // The ink must start at or below the recorded top of the line, scaled with the target.
    EXPECT_GE(ink.top(), 40 * scale) << scale;
    EXPECT_LT(ink.top(), 50 * scale) << scale;
    EXPECT_GE(ink.left(), 30 * scale) << scale;
    EXPECT_NEAR(ink.height(), 15 * scale, 3 * scale) << "capital M of a 20-pixel font, scale " << scale;
  }
}

}  // namespace
}  // namespace print
