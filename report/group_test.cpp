/*
 * Tests group printing end to end: a fixture builds a two-level report over an in-memory dataset,
 * runs it into a recording target and compares the texts printed on each page.
 */
#include "report/group.h"

#include <gtest/gtest.h>

#include "platform/db/memory_rows_dataset.h"
#include "report/db_text.h"
#include "report/expr_control.h"
#include "report/report.h"
#include "report/testing/recording_target.h"

namespace rep {
namespace {

using testing::TRecordingTarget;

// Order lines grouped by zone and, inside a zone, by table: a group per level with a header that
// names it and a footer with its total (reset after each printing) and the name of its last line.
// Every band is 100 native units high on a page with room for `rows` bands.
class RepGroupReport : public ::testing::Test {
 protected:
  RepGroupReport() {
    lines.FieldDefs().Add("ZONE", db::ftString, 10);
    lines.FieldDefs().Add("TAFEL", db::ftInteger);
    lines.FieldDefs().Add("NAAM", db::ftString, 20);
    lines.FieldDefs().Add("BEDRAG", db::ftInteger);
    report.SetUnits(TRepUnits::Native);
    report.SetDataSet(&lines);
    report.Page().SetPaperSize(TRepPaperSize::Custom);
    // Forty rows leave room for every band of the first test on one page.
    SetRows(40);

    // Zone is added first, so it is the outer group and a zone change also closes the table group.
    zone = &report.AddGroup();
    zone->Size().SetHeight(100);
    zone->SetExpression("ZONE");
    AddExpr(*zone, "'Zone ' + ZONE");
    table = &report.AddGroup();
    table->Size().SetHeight(100);
    table->SetExpression("TAFEL");
    AddExpr(*table, "'Tafel ' + STR(TAFEL)");
    TRepBand& detail = Band(rbDetail);
    AddExpr(detail, "NAAM");
    zone->SetFooterBand(&Band(rbGroupFooter));
    // Resetting after print keeps each zone's sum to its own lines, e.g. 9 for Terras then 7 for
    // Zaal rather than 16.
    AddExpr(*zone->FooterBand(), "'Zone totaal ' + STR(SUM(BEDRAG))").SetResetAfterPrint(true);
    table->SetFooterBand(&Band(rbGroupFooter));
    AddExpr(*table->FooterBand(), "'Tafel totaal ' + STR(SUM(BEDRAG)) + ' tot ' + NAAM")
        .SetResetAfterPrint(true);
    AddExpr(Band(rbSummary), "'Totaal ' + STR(SUM(BEDRAG))");
  }

  void SetRows(int rows) { report.Page().SetValues({0, 100.0 * rows, 0, 2100, 0, 0, 0}); }

  TRepBand& Band(TRepBandType type) {
    TRepBand& band = report.AddBand(type);
    band.Size().SetHeight(100);
    return band;
  }
  static TRepExpr& AddExpr(TRepBand& band, const std::string& expression) {
    TRepExpr& expr = band.AddControl<TRepExpr>();
    expr.SetExpression(expression);
    // In TRepControlSize order: height 45, left 10, top 10, width 1500.
    expr.Size().SetValues({45, 10, 10, 1500});
    return expr;
  }
  void Add(const std::string& zoneName, int tableNumber, const std::string& name, int amount) {
    lines.AppendRow({zoneName, tableNumber, name, amount});
  }

  // The texts printed, page by page, in drawing order.
  std::vector<std::vector<std::string>> Run() {
    // Run opens the dataset itself, so a second Run needs Close first.
    lines.Open();
    // A fresh target keeps pages of an earlier run out of the result.
    target = TRecordingTarget();
    report.CreateReport(target);
    std::vector<std::vector<std::string>> pages;
    for (const auto& page : target.pages) {
      pages.emplace_back();
      for (const auto& text : page.texts) pages.back().push_back(text.text);
    }
    return pages;
  }

  db::TMemoryRowsDataSet lines;
  TRepReport report;
  TRecordingTarget target;
  TRepGroup* zone = nullptr;
  TRepGroup* table = nullptr;
};

// Sums: Koffie 3 plus Thee 2 give table 1 its 5; Bier's 4 closes zone Terras at 9; Wijn 6 and
// Water 1 make Zaal's 7; 16 in all. Each table footer names the group's last line, so footers
// print before the record moves on.
TEST_F(RepGroupReport, HeadersWhenAValueChangesFootersBeforeItChangesInnermostFirst) {
  Add("Terras", 1, "Koffie", 3);
  Add("Terras", 1, "Thee", 2);
  Add("Terras", 2, "Bier", 4);
  Add("Zaal", 2, "Wijn", 6);  // same table number: the outer change closes the inner group too
  Add("Zaal", 5, "Water", 1);
  const auto pages = Run();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{
                          "Zone Terras", "Tafel 1", "Koffie", "Thee", "Tafel totaal 5 tot Thee",  //
                          "Tafel 2", "Bier", "Tafel totaal 4 tot Bier", "Zone totaal 9",          //
                          "Zone Zaal", "Tafel 2", "Wijn", "Tafel totaal 6 tot Wijn",              //
                          "Tafel 5", "Water", "Tafel totaal 1 tot Water", "Zone totaal 7",        //
                          "Totaal 16"}));
}

TEST_F(RepGroupReport, OpenHeadersAreReprintedOnANewPageWhenAsked) {
  // With five rows, page 1 takes both headers and three lines; page 2 holds the reprinted header,
  // two lines and both footers, so the summary spills onto page 3.
  SetRows(5);
  for (int i = 1; i <= 5; ++i) Add("Terras", 1, "Regel " + std::to_string(i), 1);
  table->SetReprintOnNewPage(true);
  auto pages = Run();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{"Zone Terras", "Tafel 1", "Regel 1", "Regel 2", "Regel 3"}));
  EXPECT_EQ(pages[1], (std::vector<std::string>{"Tafel 1", "Regel 4", "Regel 5", "Tafel totaal 5 tot Regel 5",
                                                "Zone totaal 5"}));
  EXPECT_EQ(pages[2], (std::vector<std::string>{"Totaal 5"}));

  table->SetReprintOnNewPage(false);
  // Without the reprinted header page 2 holds four bands and the summary fits there, giving two
  // pages.
  lines.Close();
  pages = Run();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].front(), "Regel 4");
}

TEST_F(RepGroupReport, RemovingAFooterBandLeavesTheGroupWithoutFooter) {
  Add("Terras", 1, "Koffie", 3);
  // Removing the table footer clears the group's link to it; removing the zone group leaves only
  // the table group, so no zone header or footer prints.
  report.RemoveBand(*table->FooterBand());
  EXPECT_EQ(table->FooterBand(), nullptr);
  report.RemoveBand(*zone);
  EXPECT_EQ(report.Groups(), (std::vector<TRepGroup*>{table}));
  EXPECT_EQ(Run().at(0), (std::vector<std::string>{"Tafel 1", "Koffie", "Totaal 3"}));
}

}  // namespace
}  // namespace rep
