/*
 * Prints page lists into a PDF writer over an in-memory buffer and counts the page objects in the
 * result. The tests cover page ranges, cancelling, and a device that refuses a page or the end of
 * the document. That device swaps in a paint engine whose begin always succeeds and which draws
 * nothing. Only its newPage and end then decide the outcome.
 */
#include "platform/print/print_pages.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QRegularExpression>

#include "platform/print/page_list.h"
#include "platform/print/page_picture.h"

namespace print {
namespace {

// Counts the pages of a PDF document (its page objects).
int PdfPageCount(const QByteArray& pdf) {
  // A page object's type name may be followed by a newline, a space, > or /. Counting each form
  // apart leaves out /Type /Pages, the page tree.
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
      // The writer lives in its own scope, so it is gone before the buffer is read.
      QPdfWriter writer(&buffer);
      PrintPages(writer, pages, range, nullptr);
    }
    // With nothing to print, PrintPages returns before starting the painter, so the buffer stays
    // empty.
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
    // The callback is asked before each page. The first two asks return false and let pages 1 and
    // 2 print; the third stops before page 3.
    PrintPages(writer, pages, {}, [&asked] { return ++asked > 2; });
  }
  EXPECT_EQ(PdfPageCount(buffer.data()), 2);
}

// A device that refuses a new page or the end of the document, as a printer out of paper or a
// print queue that does not take the job would.
class RefusingDevice : public QPdfWriter {
 public:
  RefusingDevice(QIODevice* target, bool refusePage, bool refuseEnd)
      : QPdfWriter(target), refusePage_(refusePage), engine_(refuseEnd) {}
  // Refusing newPage fails only from the second page on, since the first page needs no new page.
  bool newPage() override { return !refusePage_; }

 protected:
  // All painting goes to the stub engine, so the result of end is the one the test chose.
  QPaintEngine* paintEngine() const override { return &engine_; }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(bool refuseEnd) : refuseEnd_(refuseEnd) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return !refuseEnd_; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return User; }

   private:
    bool refuseEnd_;
  };
  bool refusePage_;
  // Mutable because paintEngine is const yet hands out a non-const pointer to the engine.
  mutable Engine engine_;
};

TEST(PrintPages, APageOrADocumentThePrinterRefusesIsAFailure) {
  TPageList pages;
  for (int i = 0; i < 2; ++i) pages.AddPage(TPagePicture(QSize(100, 100), 96, 96).ToBytes());
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const struct {
    bool refusePage, refuseEnd;
    const char* message;
  } cases[] = {{true, false, "The printer cannot start a new page"},
               {false, true, "The printer did not take the document"},
               {false, false, nullptr}};
  for (const auto& c : cases) {
    RefusingDevice device(&buffer, c.refusePage, c.refuseEnd);
    if (c.message == nullptr) {
      // With nothing refused, the two pages print without an exception.
      EXPECT_NO_THROW(PrintPages(device, pages, {}, nullptr));
      continue;
    }
    try {
      PrintPages(device, pages, {}, nullptr);
      ADD_FAILURE() << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace print
