/*
 * Tests the report printer against a narrow receipt report: preview page size and status, the text
 * positions of recorded pages and how they replay, the order of document calls, print ranges for
 * recorded and direct printing, a device's resolution and unprintable edges, saving and loading
 * pages, cancelling by closing the preview, and input blocking during a run. The fixture builds
 * the report over an in-memory dataset; each test adds lines and runs the report either through
 * Preview or Print or through CreateReport. Printed output goes to a PDF file whose page objects
 * are counted.
 */
#include "report/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "platform/db/memory_rows_dataset.h"
#include "platform/print/preview.h"
#include "report/db_text.h"
#include "report/report.h"
#include "report/report_output.h"
#include "report/text_metrics.h"

namespace rep {
namespace {

// A receipt of 70 x 297 mm custom paper with 10 mm margins: a title ("Titel") and a detail band
// printing each line's article; 30 lines fill page 1 and 32 the pages after it.
class ReceiptPrinting : public ::testing::Test {
 protected:
  ReceiptPrinting() {
    lines.FieldDefs().Add("ARTIKEL", db::ftString, 60);
    report.SetUnits(TRepUnits::Native);
    report.SetDataSet(&lines);
    report.Page().SetPaperSize(TRepPaperSize::Custom);
    // In native units (0.1 mm), 2970 and 700 are the paper's 297 mm length and 70 mm width, and
    // the 100s are its 10 mm margins.
    report.Page().SetValues({100, 2970, 100, 700, 100, 100, 0});
    TRepBand& title = report.AddBand(rbTitle);
    // The replay test expects the first detail line at the top margin plus 220, which is (100 +
    // 220) * 96 / 254 ≈ 121 screen pixels.
    title.Size().SetHeight(219.6);
    TRepLabel& label = title.AddControl<TRepLabel>();
    label.SetCaption("Titel");
    // A left of 10 and a top of 20 inside the 100 margins put the caption at 110, 120 from the
    // paper's corner, as the replay test checks.
    label.Size().SetValues({45, 10, 20, 400});
    TRepBand& detail = report.AddBand(rbDetail);
    // Page 1 has 2770 - 219.6 = 2550.4 below the title, which holds 30 lines of 84.7; later pages
    // hold 2770 / 84.7 ≈ 32.7, so 32 lines.
    detail.Size().SetHeight(84.7);
    auto& article = detail.AddControl<TRepDBText>();
    article.SetDataSet(&lines);
    article.SetDataField("ARTIKEL");
    article.Size().SetValues({45, 10, 0, 470});
  }

  void AddLines(int count) {
    // Rows are named "Regel 1" to "Regel <count>". The dataset is opened only after every row is
    // appended.
    for (int i = 1; i <= count; ++i) lines.AppendRow({"Regel " + std::to_string(i)});
    lines.Open();
  }

  // A PDF printer at 300 pixels per inch with 5 mm margins, writing into `pdf`.
  std::unique_ptr<QPrinter> PdfPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdfFile);
    // This fixes the device at 300 pixels per inch, which the resolution test reads back as 300 /
    // 254 pixels per native unit.
    printer->setResolution(300);
    // The 5 mm margins come back from the printer as 50 native units of unprintable edge.
    printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    return printer;
  }
  int PdfPageCount() const {
    QFile file(pdfFile);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray pdf = file.readAll();
    // Each variant matches "/Type /Page" followed by a newline, space, '>' or '/', so the "/Type
    // /Pages" tree node is not counted.
    return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") +
                            pdf.count("/Type /Page>") + pdf.count("/Type /Page/"));
  }

  db::TMemoryRowsDataSet lines;
  TRepReport report;
  TRepPrinter printer;
  // The process id keeps concurrent runs of the test binary from writing to one file.
  const QString pdfFile = QString::fromStdString(std::filesystem::temp_directory_path().string()) +
                          QStringLiteral("/printer_test_%1.pdf").arg(getpid());
};

// Runs `inspect` on the preview window once Preview has shown it and produced all pages, then
// closes the window.
void WhenPreviewShown(const TRepPrinter& printer, std::function<void(print::TRepStandardPreview&)> inspect) {
  // The zero timer fires on the next pass of whichever event loop is running. It reschedules
  // itself until the printer has finished, so the printer must outlive the wait.
  QTimer::singleShot(0, [&printer, inspect = std::move(inspect)] {
    if (!printer.Finished()) return WhenPreviewShown(printer, inspect);
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* preview = dynamic_cast<print::TRepStandardPreview*>(window)) {
        inspect(*preview);
        // Closing the window lets Preview return.
        preview->close();
      }
    }
  });
}

TEST_F(ReceiptPrinting, TheReceiptPreviewsAt265By1123PixelsOnA96PpiScreen) {
  // The expected sizes hold only at 96 pixels per inch: 700 * 96 / 254 ≈ 264.6 rounds to 265, and
  // 2970 * 96 / 254 ≈ 1122.5 rounds to 1123.
  ASSERT_EQ(ScreenPixelsPerInch(), 96);
  AddLines(3);
  QSize pageAt100;
  QString status;
  WhenPreviewShown(printer, [&](print::TRepStandardPreview& preview) {
    // Zooming to 100 % first makes PageSize the unscaled page.
    QTest::mouseClick(preview.findChild<QToolButton*>("Zoom100"), Qt::LeftButton);
    pageAt100 = preview.PageSize();
    status = preview.PageStatus();
  });
  // Preview blocks until the window closes; the queued check above runs during that wait.
  Preview(report, printer);
  EXPECT_EQ(pageAt100, QSize(265, 1123));
  EXPECT_EQ(status, "Page 1 of 1");
  EXPECT_EQ(printer.Status(), mpFinished);
}

TEST_F(ReceiptPrinting, RecordedPagesReplayWithTheTextWhereTheReportPutIt) {
  // 31 lines are 30 on page 1 and one on page 2.
  AddLines(31);
  report.CreateReport(printer);
  ASSERT_EQ(printer.PageCount(), 2);
  // Pages are numbered from 1.
  const print::TPagePicture page = *printer.Page(1);
  EXPECT_EQ(page.Size(), QSize(265, 1123));

  // The title's label sits 10 mm + its own left and top from the paper's corner; the first line
  // right below the title band.
  const auto textAt = [&page](const QString& text) -> std::optional<QPointF> {
    for (const auto& command : page.Commands()) {
      if (const auto* drawn = std::get_if<print::TTextCommand>(&command); drawn && drawn->text == text)
        return drawn->topLeft;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(textAt("Titel"));
  // Coordinates are rounded to whole screen pixels: 110 * 96 / 254 ≈ 41.6 becomes 42, and 120 * 96
  // / 254 ≈ 45.4 becomes 45.
  EXPECT_EQ(*textAt("Titel"), QPointF(std::lround(110 * 96 / 254.0), std::lround(120 * 96 / 254.0)));
  ASSERT_TRUE(textAt("Regel 1"));
  EXPECT_EQ(textAt("Regel 1")->y(), std::lround((100 + 220) * 96 / 254.0));
  EXPECT_TRUE(textAt("Regel 30"));
  EXPECT_FALSE(textAt("Regel 31")) << "the 31st line starts page 2";
  EXPECT_EQ(printer.Page(2)->Commands().empty(), false);

  // A white background means only the drawn pixels count as ink.
  QImage image(page.Size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    // Playing into a rectangle equal to the page size keeps the replay at one image pixel per
    // recorded pixel, so the positions found above apply to the image.
    page.Play(painter, QRectF(QPointF(0, 0), QSizeF(page.Size())));
  }
  const auto inkIn = [&image](QRect box) {
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      // A pixel counts as ink when its gray level is below 128.
      for (int x = box.left(); x <= box.right(); ++x) ink += qGray(image.pixel(x, y)) < 128;
    }
    return ink;
  };
  const QPoint title = textAt("Titel")->toPoint();
  EXPECT_GT(inkIn(QRect(title, QSize(40, 16))), 20) << "the title's glyphs";
  // The 10 rows from 12 to 3 pixels above the recorded point stay blank, so the point is the top
  // of the text line rather than its baseline.
  EXPECT_EQ(inkIn(QRect(title - QPoint(0, 12), QSize(40, 10))), 0) << "nothing above the title";
}

TEST_F(ReceiptPrinting, DocumentStepsOutOfOrderAreRefused) {
  try {
    printer.NewPage();
    FAIL();
  } catch (const ERepPrinterError& error) {
    EXPECT_STREQ(error.what(), "Illegal call to NewPage");
  }
  // A default setup is enough to move the printer out of its ready state.
  printer.BeginDocument({});
  try {
    printer.BeginDocument({});
    FAIL();
  } catch (const ERepPrinterError& error) {
    EXPECT_STREQ(error.what(), "RepPrinter not ready");
  }
  printer.NewPage();
  printer.EndDocument();
  EXPECT_EQ(printer.Status(), mpFinished);
  EXPECT_THROW(printer.NewPage(), ERepPrinterError);
}

TEST_F(ReceiptPrinting, PrintingCoversThePrintRange) {
  AddLines(70);  // 30, 32 and 8 lines
  const struct {
    int first;
    int last;
    int printed;
  } ranges[] = {{0, 0, 3}, {2, 0, 2}, {0, 2, 2}, {3, 3, 1}};
  for (const auto& [first, last, printed] : ranges) {
    // Recorded pages, printed from the preview.
    {
      TRepPrinter recorded;
      auto pdf = PdfPrinter();
      recorded.SetPrinterDevice(pdf.get());
      report.CreateReport(recorded);
      // The range is set only after the pages are recorded, so it must take effect when printing
      // from the recorded pages.
      recorded.Settings().SetFirstPage(first);
      recorded.Settings().SetLastPage(last);
      EXPECT_EQ(recorded.PageCount(), 3);
      // The PDF is counted after this scope ends, once the printer objects are destroyed.
      recorded.Print();
    }
    EXPECT_EQ(PdfPageCount(), printed) << "recorded " << first << "-" << last;
    // Straight to the printer.
    {
      TRepPrinter direct;
      auto pdf = PdfPrinter();
      direct.SetPrinterDevice(pdf.get());
      // Print copies the report's printer settings into the printer, so the range comes from the
      // report here.
      report.PrinterSettings().SetFirstPage(first);
      report.PrinterSettings().SetLastPage(last);
      // No progress window is opened during the test.
      report.SetShowProgress(false);
      Print(report, direct);
      // The report's settings go back to their defaults after each case.
      report.PrinterSettings() = {};
    }
    EXPECT_EQ(PdfPageCount(), printed) << "direct " << first << "-" << last;
    // The file is removed so that the next case cannot count a stale file.
    QFile::remove(pdfFile);
  }
}

TEST_F(ReceiptPrinting, APrinterTakesItsResolutionAndUnprintableEdges) {
  AddLines(1);
  auto pdf = PdfPrinter();
  printer.SetPrinterDevice(pdf.get());
  // With the printer destination, CreateReport prints straight to the device without a call to
  // Print.
  printer.SetDestination(qrdPrinter);
  report.CreateReport(printer);
  // The factor is 300 / 254 ≈ 1.18 device pixels per native unit.
  EXPECT_DOUBLE_EQ(printer.XFactor(), 300 / 254.0);
  EXPECT_NEAR(printer.LeftWaste(), 50, 0.01);
  EXPECT_NEAR(printer.TopWaste(), 50, 0.01);
  EXPECT_EQ(PdfPageCount(), 1);
  QFile::remove(pdfFile);
}

TEST_F(ReceiptPrinting, SavedPagesLoadWithThePaperOfTheirFirstPage) {
  const std::string file =
      std::filesystem::temp_directory_path().string() + "/printer_test_" + std::to_string(getpid()) + ".zrp";
  AddLines(40);
  report.SetOptions({Compression});
  report.CreateReport(printer);
  printer.Save(file);

  TRepPrinter loaded;
  loaded.Load(file);
  // 40 lines fill 30 lines on page 1 and 10 on page 2.
  EXPECT_EQ(loaded.Status(), mpFinished);
  EXPECT_EQ(loaded.PageCount(), 2);
  EXPECT_EQ(loaded.Page(2)->Commands(), printer.Page(2)->Commands());
  EXPECT_EQ(loaded.PaperSize(), TRepPaperSize::Custom);
  // These are the same 265 x 1123 screen pixels that the preview shows.
  EXPECT_EQ(loaded.PaperPixels(), QSize(265, 1123));

  // A landscape A4 page is recognised as such.
  report.Page().SetPaperSize(TRepPaperSize::A4);
  report.Page().SetOrientation(poLandscape);
  TRepPrinter a4;
  // The first run left the dataset at its end, so it is rewound before the second run.
  lines.First();
  report.CreateReport(a4);
  a4.Save(file);
  loaded.Load(file);
  EXPECT_EQ(loaded.PaperSize(), TRepPaperSize::A4);
  EXPECT_EQ(loaded.Orientation(), poLandscape);
  std::filesystem::remove(file);
}

TEST_F(ReceiptPrinting, ClosingThePreviewDuringTheRunCancelsIt) {
  AddLines(100);
  int pagesStarted = 0;
  report.OnStartPage = [&pagesStarted](TRepReport&) {
    // The preview is closed when the second page starts, which is mid-run with 100 lines.
    if (++pagesStarted != 2) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (dynamic_cast<print::TRepStandardPreview*>(window)) window->close();
    }
  };
  // The run did not finish, so Preview skips its wait and deletes the window.
  Preview(report, printer);  // returns without waiting for a window
  EXPECT_TRUE(printer.Cancelled());
  // A cancelled run leaves the printer ready rather than finished.
  EXPECT_EQ(printer.Status(), mpReady);
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_EQ(dynamic_cast<print::TRepStandardPreview*>(window), nullptr);
}

// A tap or a key on another window while pages are produced could change the records the run walks:
// it is dropped. Once the run is over the window takes input again.
TEST_F(ReceiptPrinting, OnlyThePreviewTakesInputWhilePagesAreProduced) {
  AddLines(3);
  QWidget screen;
  // Both widgets are children of `screen`, which deletes them.
  auto* button = new QPushButton("Afrekenen", &screen);
  auto* edit = new QLineEdit(&screen);
  edit->move(0, 40);
  screen.show();
  int taps = 0;
  QObject::connect(button, &QPushButton::clicked, [&taps] { ++taps; });
  const auto tapAndType = [&] {
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A);
  };
  bool previewTookInput = false;
  report.OnStartPage = [&](TRepReport&) {
    // This runs while pages are being produced, so the click and the key must be dropped.
    tapAndType();
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* preview = dynamic_cast<print::TRepStandardPreview*>(window)) {
        QTest::mouseClick(preview->findChild<QToolButton*>("Zoom100"), Qt::LeftButton);
        // A checked Zoom100 button shows that the preview itself took the click.
        previewTookInput = preview->findChild<QToolButton*>("Zoom100")->isChecked();
      }
    }
  };
  // The check is empty; its only purpose is to close the preview so that Preview returns.
  WhenPreviewShown(printer, [](print::TRepStandardPreview&) {});
  Preview(report, printer);
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(edit->text(), "");
  EXPECT_TRUE(previewTookInput);
  // After the run, the same input reaches the window again.
  tapAndType();
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(edit->text(), "a");
}

}  // namespace
}  // namespace rep
