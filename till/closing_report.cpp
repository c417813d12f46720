/*
 * Lays out a day-closing report. Each caption and value pair becomes one row of an in-memory
 * dataset. The report is set up in millimetres on paper 70 or 210 mm wide. A title band holds one
 * label per title, and a detail band prints one dataset row per line through two data-bound texts.
 */
#include "till/closing_report.h"

#include "report/db_text.h"
#include "report/text_control.h"

namespace till {
namespace {

constexpr double kLineHeight = 5;

void Place(rep::TRepTextControl& control, double left, double top, double width, rep::TRepAlignment alignment) {
  control.SetAlignment(alignment);
  control.Size().SetLeft(left);
  control.Size().SetTop(top);
  control.Size().SetWidth(width);
  // Half a millimetre under the 5 mm line pitch, so consecutive lines do not touch.
  control.Size().SetHeight(kLineHeight - 0.5);
  // Transparent, so the full-width caption and value controls that overlap on one line paint no
  // background over each other.
  control.SetTransparent(true);
}

}  // namespace

TClosingReport::TClosingReport(const std::vector<std::string>& titles, const TReportLines& lines, bool a4) {
  rows_.FieldDefs().Add("TEKST", db::ftString, 60);
  rows_.FieldDefs().Add("WAARDE", db::ftString, 40);
  for (const auto& [caption, value] : lines) rows_.AppendRow({db::Variant(caption), db::Variant(value)});
  // Opened only after all rows are appended.
  rows_.Open();

  Report.SetUnits(rep::TRepUnits::MM);
  rep::TRepPage& page = Report.Page();
  page.SetPaperSize(rep::TRepPaperSize::Custom);
  page.SetWidth(a4 ? 210 : 70);
  page.SetLength(297);
  page.SetTopMargin(10);
  page.SetBottomMargin(10);
  page.SetLeftMargin(10);
  page.SetRightMargin(10);
  // The printable width is the paper minus the 10 mm margins on both sides: 70 − 20 = 50 mm on
  // receipt paper.
  const double width = (a4 ? 210 : 70) - 20;
  Report.SetFont(rep::TRepFont("Arial", 10));
  Report.SetDataSet(&rows_);
  Report.SetPrintIfEmpty(true);

  rep::TRepBand& title = Report.AddBand(rep::rbTitle);
  title.Size().SetWidth(width);
  // One line per title plus 3 mm above the bottom frame line. For example, three titles give 18
  // mm.
  title.Size().SetHeight(kLineHeight * static_cast<double>(titles.size()) + 3);
  title.Frame().SetDrawBottom(true);
  double top = 0;
  for (const std::string& text : titles) {
    rep::TRepLabel& label = title.AddControl<rep::TRepLabel>();
    label.SetCaption(text);
    label.SetFont(rep::TRepFont("Arial", 11, true));
    Place(label, 0, top, width, rep::taLeftJustify);
    top += kLineHeight;
  }
  // Caption and value share the line, one from each end: a date and time needs room.
  rep::TRepBand& detail = Report.AddBand(rep::rbDetail);
  detail.Size().SetWidth(width);
  detail.Size().SetHeight(kLineHeight);
  const struct {
    const char* field;
    double left, width;
    rep::TRepAlignment alignment;
  } columns[] = {{"TEKST", 0, width, rep::taLeftJustify}, {"WAARDE", 0, width, rep::taRightJustify}};
  for (const auto& column : columns) {
    rep::TRepDBText& text = detail.AddControl<rep::TRepDBText>();
    text.SetDataSet(&rows_);
    text.SetDataField(column.field);
    Place(text, column.left, 0, column.width, column.alignment);
  }
}

}  // namespace till
