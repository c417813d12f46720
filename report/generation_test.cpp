#include <gtest/gtest.h>

#include "platform/db/memory_rows_dataset.h"
#include "report/db_text.h"
#include "report/report.h"
#include "report/testing/recording_target.h"

namespace rep {
namespace {

using testing::TRecordedPage;
using testing::TRecordingTarget;

// A receipt-like report over order lines: 70 x 297 mm custom paper with 10 mm margins, a title
// ("Titel"), a column header ("Artikel"), a detail band printing the line's article and a summary
// ("Totaal"), with the band heights of the till's receipt.
class ReceiptReport : public ::testing::Test {
 protected:
  ReceiptReport() {
    lines.FieldDefs().Add("ARTIKEL", db::ftString, 60);
    report.SetUnits(TRepUnits::Native);
    report.SetDataSet(&lines);
    TRepPage& page = report.Page();
    page.SetPaperSize(TRepPaperSize::Custom);
    page.SetValues({100, 2970, 100, 700, 100, 100, 0});
    title = &AddBandWithLabel(rbTitle, 219.6, "Titel");
    columnHeader = &AddBandWithLabel(rbColumnHeader, 127, "Artikel");
    detail = &report.AddBand(rbDetail);
    detail->Size().SetHeight(84.7);
    article = &detail->AddControl<TRepDBText>();
    article->SetDataSet(&lines);
    article->SetDataField("ARTIKEL");
    article->Size().SetValues({45, 10, 0, 470});
    summary = &AddBandWithLabel(rbSummary, 423.3, "Totaal");
  }

  TRepBand& AddBandWithLabel(TRepBandType type, double height, const std::string& caption) {
    TRepBand& band = report.AddBand(type);
    band.Size().SetHeight(height);
    TRepLabel& label = band.AddControl<TRepLabel>();
    label.SetCaption(caption);
    label.Size().SetValues({45, 10, 0, 400});
    return band;
  }

  void AddLines(int count) {
    for (int i = 1; i <= count; ++i) lines.AppendRow({"Regel " + std::to_string(i)});
  }

  // Runs the report over the lines and returns the recorded pages.
  const std::vector<TRecordedPage>& Run() {
    lines.Open();
    report.CreateReport(target);
    return target.pages;
  }

  static int PageOf(const std::vector<TRecordedPage>& pages, const std::string& text) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (pages[i].HasText(text)) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  static double YOf(const TRecordedPage& page, const std::string& text) {
    const auto found = page.TextsEqualTo(text);
    return found.empty() ? -1 : found.front().y;
  }

  db::TMemoryRowsDataSet lines;
  TRepReport report;
  TRecordingTarget target;
  TRepBand* title = nullptr;
  TRepBand* columnHeader = nullptr;
  TRepBand* detail = nullptr;
  TRepBand* summary = nullptr;
  TRepDBText* article = nullptr;
};

TEST_F(ReceiptReport, PageOneHoldsTitleColumnHeaderAnd28LinesThe29thStartsPageTwo) {
  AddLines(29);
  const auto& pages = Run();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(report.PageCount(), 2);
  EXPECT_EQ(target.events, (std::vector<std::string>{"begin", "page", "page", "end"}));
  EXPECT_EQ(PageOf(pages, "Regel 28"), 1);
  EXPECT_EQ(PageOf(pages, "Regel 29"), 2);
  // Positions advance by whole native units: 100 + 220 + 127 + 27 * 85.
  EXPECT_EQ(YOf(pages[0], "Titel"), 100);
  EXPECT_EQ(YOf(pages[0], "Artikel"), 320);
  EXPECT_EQ(YOf(pages[0], "Regel 28"), 100 + 220 + 127 + 27 * 85);
  // Page 2 begins with the column header, then the line; the title is printed once.
  EXPECT_EQ(YOf(pages[1], "Artikel"), 100);
  EXPECT_EQ(YOf(pages[1], "Regel 29"), 227);
  EXPECT_FALSE(pages[1].HasText("Titel"));
  EXPECT_EQ(pages[0].TextsEqualTo("Artikel").size(), 1u);
  EXPECT_EQ(PageOf(pages, "Totaal"), 2);
  EXPECT_EQ(target.setup.paperWidth, 700);
  EXPECT_EQ(target.setup.paperLength, 2970);
}

TEST_F(ReceiptReport, TheSummaryStaysOnPageOneUpTo23Lines) {
  for (const int count : {23, 24}) {
    SCOPED_TRACE(count);
    lines.Close();
    while (lines.RowCount() < count) lines.AppendRow({std::string("Regel")});
    target = TRecordingTarget();
    const auto& pages = Run();
    EXPECT_EQ(PageOf(pages, "Totaal"), count == 23 ? 1 : 2);
    EXPECT_EQ(pages.size(), count == 23 ? 1u : 2u);
  }
}

TEST_F(ReceiptReport, EmptyDatasetPrintsTitleEmptyDetailAndSummaryOnlyWithPrintIfEmpty) {
  TRepLabel& euro = detail->AddControl<TRepLabel>();
  euro.SetCaption("\xE2\x82\xAC");
  euro.Size().SetValues({45, 105, 34, 40});
  Run();
  EXPECT_TRUE(target.pages.empty());
  EXPECT_EQ(target.events, (std::vector<std::string>{"begin", "end"}));

  report.SetPrintIfEmpty(true);
  target = TRecordingTarget();
  const auto& pages = Run();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].HasText("Titel"));
  EXPECT_FALSE(pages[0].HasText("Artikel"));  // no column header for the empty set
  EXPECT_EQ(YOf(pages[0], "\xE2\x82\xAC"), 100 + 220 + 34);
  EXPECT_EQ(YOf(pages[0], "Totaal"), 100 + 220 + 85);
  EXPECT_EQ(pages[0].texts.size(), 3u);  // the field reads empty and draws nothing
}

TEST_F(ReceiptReport, LaterPagesBeginWithThePageHeaderThenTheColumnHeader) {
  AddBandWithLabel(rbPageHeader, 60, "Kop");
  AddBandWithLabel(rbPageFooter, 50, "Voet");
  AddLines(60);
  std::vector<int> pageNumbers;
  report.OnStartPage = [&pageNumbers](TRepReport& r) {
    pageNumbers.push_back(r.Functions().Value("PAGENUMBER").AsInteger());
  };
  const auto& pages = Run();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pageNumbers, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(pages[0].HasText("Kop"));  // no FirstPageHeader option
  for (std::size_t i = 1; i < pages.size(); ++i) {
    EXPECT_EQ(YOf(pages[i], "Kop"), 100);
    EXPECT_EQ(YOf(pages[i], "Artikel"), 160);
    EXPECT_EQ(pages[i].TextsEqualTo("Artikel").size(), 1u);
  }
  // Page footers at the bottom of every page but the last.
  EXPECT_EQ(YOf(pages[0], "Voet"), 2970 - 100 - 50);
  EXPECT_EQ(YOf(pages[1], "Voet"), 2970 - 100 - 50);
  EXPECT_FALSE(pages[2].HasText("Voet"));

  // With both options the first page has its header and the last its footer.
  report.SetOptions({FirstPageHeader, LastPageFooter});
  target = TRecordingTarget();
  lines.Close();
  const auto& again = Run();
  EXPECT_EQ(YOf(again[0], "Kop"), 100);
  EXPECT_EQ(YOf(again[0], "Titel"), 160);
  EXPECT_TRUE(again.back().HasText("Voet"));
}

TEST_F(ReceiptReport, AlignToBottomMovesDownButNeverUp) {
  summary->SetAlignToBottom(true);
  AddLines(3);
  const auto& pages = Run();
  EXPECT_EQ(YOf(pages[0], "Totaal"), 2446);  // 2970 - 100 - 423.3, rounded so that it fits

  // Past that place the summary does not move up: it goes to the next page.
  lines.Close();
  AddLines(25);
  target = TRecordingTarget();
  const auto& more = Run();
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(PageOf(more, "Totaal"), 2);
  EXPECT_EQ(YOf(more[1], "Totaal"), 100 + 127);
}

TEST_F(ReceiptReport, AGrowingTextContinuesOnTheNextPageBelowTheHeaders) {
  AddBandWithLabel(rbPageHeader, 60, "Kop");
  article->SetAutoStretch(true);
  article->SetWordWrap(true);
  AddLines(27);
  // Line 28 holds ten words, each on its own line of the narrow field.
  article->Size().SetWidth(150);
  lines.AppendRow({std::string("woord1 woord2 woord3 woord4 woord5 woord6 woord7 woord8 woord9 woord10")});
  const auto& pages = Run();
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> words;
  for (const auto& page : pages) {
    for (const auto& text : page.texts) {
      if (text.text.rfind("woord", 0) == 0) words.push_back(text.text);
    }
  }
  EXPECT_EQ(words, (std::vector<std::string>{"woord1 ", "woord2 ", "woord3 ", "woord4 ", "woord5 ", "woord6 ",
                                              "woord7 ", "woord8 ", "woord9 ", "woord10"}));
  // Page 1 had room for the band grown by one line; the rest starts below the page and column
  // headers of page 2.
  EXPECT_TRUE(pages[0].HasText("woord2 "));
  EXPECT_FALSE(pages[0].HasText("woord3 "));
  EXPECT_EQ(pages[1].texts[0].text, "Kop");
  EXPECT_EQ(pages[1].texts[1].text, "Artikel");
  EXPECT_EQ(pages[1].texts[2].text, "woord3 ");
  EXPECT_EQ(pages[1].texts[2].y, 100 + 60 + 127);
  // The summary follows the grown band.
  EXPECT_GT(YOf(pages[1], "Totaal"), YOf(pages[1], "woord10"));
}

TEST_F(ReceiptReport, CancellingStopsAtTheNextRecordAndAbortsTheDocument) {
  AddLines(10);
  target.cancelAfterProgressCalls = 3;
  const auto& pages = Run();
  EXPECT_EQ(target.events.back(), "abort");
  EXPECT_TRUE(pages[0].HasText("Regel 3"));
  EXPECT_FALSE(pages[0].HasText("Regel 4"));
  EXPECT_FALSE(pages[0].HasText("Totaal"));
  EXPECT_EQ(target.progress, (std::vector<int>{10, 20, 30}));
}

TEST_F(ReceiptReport, APreparationPassCountsPagesWithoutDrawing) {
  AddLines(60);
  lines.Open();
  report.CreateReport(target, TRepPass::Preparation);
  EXPECT_EQ(report.PageCount(), 3);
  ASSERT_EQ(target.pages.size(), 1u);  // only page 1 is begun on the target
  EXPECT_TRUE(target.pages[0].texts.empty());
  EXPECT_TRUE(target.pages[0].fills.empty());
  EXPECT_EQ(target.events.back(), "end");
}

TEST_F(ReceiptReport, BeforePrintEventsCancelTheReportOrSuppressABand) {
  AddLines(3);
  int suppressed = 0;
  detail->BeforePrint = [this](TRepBand&, bool& print) { print = lines.RecNo() != 2; };
  detail->AfterPrint = [&suppressed](TRepBand&, bool printed) { suppressed += printed ? 0 : 1; };
  const auto& pages = Run();
  EXPECT_TRUE(pages[0].HasText("Regel 1"));
  EXPECT_FALSE(pages[0].HasText("Regel 2"));
  EXPECT_EQ(YOf(pages[0], "Regel 3"), 100 + 220 + 127 + 85);
  EXPECT_EQ(suppressed, 1);

  report.BeforePrint = [](TRepReport&, bool& print) { print = false; };
  target = TRecordingTarget();
  lines.Close();
  Run();
  EXPECT_TRUE(target.events.empty());
}

}  // namespace
}  // namespace rep
