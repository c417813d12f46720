/*
 * Runs small reports whose bands hold expression controls and checks the texts they print, in
 * drawing order. The cases cover results of each kind going through a mask, aggregates over no
 * rows, disabled or suppressed detail bands, resetting after print, which expressions a run
 * registers, and report constants and named entries. Each test adds controls through AddExpr,
 * appends rows to the in-memory dataset and calls Run, which opens the rows and records one whole
 * report run.
 */
#include "report/expr_control.h"

#include <gtest/gtest.h>

#include "platform/db/memory_rows_dataset.h"
#include "platform/os/locale.h"
#include "report/report.h"
#include "report/testing/recording_target.h"

namespace rep {
namespace {

using testing::TRecordingTarget;

// A report over order lines (NAAM, AANTAL, PRIJS) on one long page: a detail band and a summary
// band, each 50 native units high, where the tests put computed texts. Numbers print with the
// Belgian decimal comma.
class RepExprReport : public ::testing::Test {
 protected:
  RepExprReport() {
    lines.FieldDefs().Add("NAAM", db::ftString, 20);
    lines.FieldDefs().Add("AANTAL", db::ftInteger);
    lines.FieldDefs().Add("PRIJS", db::ftFloat);
    report.SetUnits(TRepUnits::Native);
    report.SetDataSet(&lines);
    report.Page().SetPaperSize(TRepPaperSize::Custom);
    // Zero margins on a page 2100 wide and 2970 long, so every test's rows and both bands fit on
    // page one.
    report.Page().SetValues({0, 2970, 0, 2100, 0, 0, 0});
    detail = &report.AddBand(rbDetail);
    detail->Size().SetHeight(50);
    summary = &report.AddBand(rbSummary);
    summary->Size().SetHeight(50);
  }
  void SetUp() override {
    // The expected texts use the comma as decimal separator, so the engine locale is switched for
    // each test and put back in TearDown, leaving later tests with the locale they had.
    savedLocale_ = os::EngineLocale().Name();
    os::SetEngineLocale("nl_BE");
  }
  void TearDown() override { os::SetEngineLocale(savedLocale_); }

  TRepExpr& AddExpr(TRepBand& band, const std::string& expression, const std::string& mask = "") {
    TRepExpr& expr = band.AddControl<TRepExpr>();
    expr.SetExpression(expression);
    expr.SetMask(mask);
    expr.SetAutoSize(true);
    // Each new control sits 300 units right of the one before (left 10, then 310, then 610),
    // counting the control just added, so with width 280 they never overlap on the band.
    expr.Size().SetValues({45, 10 + 300 * static_cast<double>(band.Controls().size() - 1), 0, 280});
    return expr;
  }

  // The texts printed, in drawing order over all pages.
  std::vector<std::string> Run() {
    lines.Open();
    // A fresh target drops the pages of any earlier run, so a test can call Run more than once.
    target = TRecordingTarget();
    report.CreateReport(target);
    std::vector<std::string> texts;
    for (const auto& page : target.pages) {
      for (const auto& text : page.texts) texts.push_back(text.text);
    }
    return texts;
  }

  db::TMemoryRowsDataSet lines;
  TRepReport report;
  TRecordingTarget target;
  TRepBand* detail = nullptr;
  TRepBand* summary = nullptr;

 private:
  std::string savedLocale_;
};

TEST_F(RepExprReport, ResultsPrintInTheirKindThroughTheMask) {
  lines.AppendRow({std::string("Koffie"), 2, 2.5});
  lines.AppendRow({std::string("Bier"), 1, 3.25});
  // Per row, 2 * 2,5 gives 5,00 and 1 * 3,25 gives 3,25. In the summary the sum 8,25 times 1000
  // prints through the mask as 8.250,00, and SUM(PRIJS) / 2 = 5,75 / 2 prints unmasked as 2,875.
  AddExpr(*detail, "AANTAL * PRIJS", "#,##0.00");
  AddExpr(*detail, "AANTAL > 1");
  AddExpr(*detail, "AANTAL");
  // An unknown function prints its error text in place of a value, and the report goes on to the
  // next row.
  AddExpr(*detail, "FOO(NAAM)");
  AddExpr(*summary, "SUM(AANTAL * PRIJS) * 1000", "#,##0.00");
  AddExpr(*summary, "'Regels: ' + STR(COUNT)");
  AddExpr(*summary, "SUM(PRIJS) / 2");
  EXPECT_EQ(Run(), (std::vector<std::string>{"5,00", "True", "2", "Unknown function : FOO",   //
                                             "3,25", "False", "1", "Unknown function : FOO",  //
                                             "8.250,00", "Regels: 2", "2,875"}));
}

TEST_F(RepExprReport, AggregatesOverNoRecordsPrintZero) {
  // Without rows nothing prints unless PrintIfEmpty is set; then the summary shows both aggregates
  // as 0.
  report.SetPrintIfEmpty(true);
  AddExpr(*summary, "SUM(AANTAL)");
  AddExpr(*summary, "COUNT");
  EXPECT_EQ(Run(), (std::vector<std::string>{"0", "0"}));
}

TEST_F(RepExprReport, ADisabledDetailBandStillStepsASuppressedOneDoesNot) {
  for (int i = 1; i <= 4; ++i) lines.AppendRow({std::string("Regel"), i, 1.0});
  TRepExpr& count = AddExpr(*summary, "COUNT");
  AddExpr(*summary, "SUM(AANTAL)");
  // A disabled detail band still steps the aggregates over all four rows: COUNT 4, SUM 1+2+3+4 =
  // 10.
  detail->SetEnabled(false);
  EXPECT_EQ(Run(), (std::vector<std::string>{"4", "10"}));

  detail->SetEnabled(true);
  // Letting only even AANTAL print leaves rows 2 and 4, giving COUNT 2 and SUM 6, so a suppressed
  // band takes no aggregate step.
  detail->BeforePrint = [this](TRepBand&, bool& print) {
    print = lines.FieldByName("AANTAL").AsInteger() % 2 == 0;
  };
  EXPECT_EQ(Run(), (std::vector<std::string>{"2", "6"}));
  // Every run starts from nothing.
  EXPECT_EQ(Run(), (std::vector<std::string>{"2", "6"}));
  EXPECT_TRUE(report.RegisteredExprs().empty());  // registration lasts one run
  // The control keeps its last value after the run even though its registration is gone.
  EXPECT_EQ(count.Value(), TRepEvResult(2));
}

TEST_F(RepExprReport, ResetAfterPrintRestartsTheAggregate) {
  for (int i = 1; i <= 3; ++i) lines.AppendRow({std::string("Regel"), i, 1.0});
  // The reset expression restarts after each print (1, 2, 3) while the other keeps adding (1, 3,
  // 6); they print row by row, interleaved.
  AddExpr(*detail, "SUM(AANTAL)").SetResetAfterPrint(true);
  AddExpr(*detail, "SUM(AANTAL)");
  EXPECT_EQ(Run(), (std::vector<std::string>{"1", "1", "2", "3", "3", "6"}));
}

TEST_F(RepExprReport, AMasterRegistersAnExpressionWithoutAggregate) {
  lines.AppendRow({std::string("Regel"), 1, 1.0});
  AddExpr(*detail, "AANTAL");  // neither aggregate nor mastered: not registered
  TRepExpr& mastered = AddExpr(*detail, "AANTAL");
  mastered.SetMaster(&report);
  TRepExpr& aggregate = AddExpr(*detail, "COUNT");
  std::vector<TRepExpr*> registered;
  // The list is read while the detail band prints, because it is empty again once the run ends.
  detail->BeforePrint = [&](TRepBand&, bool&) { registered = report.RegisteredExprs(); };
  Run();
  EXPECT_EQ(registered, (std::vector<TRepExpr*>{&mastered, &aggregate}));
}

TEST_F(RepExprReport, ReportConstantsAndEntries) {
  lines.AppendRow({std::string("Regel"), 1, 1.0});
  report.SetReportTitle("Rekening");
  // A named entry holds an expression that can use the report title constant and the current row's
  // fields.
  report.Functions().SetExpression("KOP", "REPORTTITLE + ' ' + NAAM");
  AddExpr(*detail, "KOP");
  AddExpr(*summary, "'Pagina ' + STR(PAGENUMBER) + ', kolom ' + STR(COLUMNNUMBER)");
  EXPECT_EQ(Run(), (std::vector<std::string>{"Rekening Regel", "Pagina 1, kolom 1"}));
}

}  // namespace
}  // namespace rep
