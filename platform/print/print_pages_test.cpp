#include "platform/print/print_pages.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfWriter>
#include <QRegularExpression>

#include "platform/print/page_list.h"
#include "platform/print/page_picture.h"

namespace print {
namespace {

// Counts the pages of a PDF document (its page objects).
int PdfPageCount(const QByteArray& pdf) {
  return static_cast<int>(pdf.count(QByteArray("/Type /Page\n")) + pdf.count(QByteArray("/Type /Page ")) +
                          pdf.count(QByteArray("/Type /Page>")) + pdf.count(QByteArray("/Type /Page/")));
}

TEST(PrintPages, PrintsTheRangeOfPages) {
  TPageList pages;
  for (int i = 0; i < 4; ++i) {
    TPagePicture picture(QSize(265, 1123), 96, 96);
    picture.FillRect(QRectF(10, 10 * (i + 1), 50, 5), Qt::black);
    pages.AddPage(picture.ToBytes());
  }
  pages.Finish();

  const struct {
    TPrintRange range;
    int printed;
  } cases[] = {{{0, 0}, 4}, {{2, 0}, 3}, {{0, 2}, 2}, {{2, 3}, 2}, {{4, 9}, 1}, {{3, 2}, 0}};
  for (const auto& [range, printed] : cases) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter writer(&buffer);
      PrintPages(writer, pages, range, nullptr);
    }
    if (printed == 0) {
      EXPECT_TRUE(buffer.data().isEmpty()) << range.firstPage << "-" << range.lastPage;
    } else {
      EXPECT_EQ(PdfPageCount(buffer.data()), printed) << range.firstPage << "-" << range.lastPage;
    }
  }
}

TEST(PrintPages, ACancelStopsBeforeTheNextPage) {
  TPageList pages;
  for (int i = 0; i < 3; ++i) pages.AddPage(TPagePicture(QSize(100, 100), 96, 96).ToBytes());
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  int asked = 0;
  {
    QPdfWriter writer(&buffer);
    PrintPages(writer, pages, {}, [&asked] { return ++asked > 2; });
  }
  EXPECT_EQ(PdfPageCount(buffer.data()), 2);
}

}  // namespace
}  // namespace print
