#include "till/receipt_form.h"

#include <string>

#include "report/db_text.h"
#include "report/report_output.h"
#include "report/text_control.h"
#include "till/data/data_module.h"

namespace till {
namespace {

// The page less its left and right margins.
constexpr double kBandWidth = 50.01;
constexpr double kTextHeight = 4.50;

struct TPlace {
  double left;
  double top;
  double width = 0;  // 0: sized to the text
  rep::TRepAlignment alignment = rep::taLeftJustify;
  bool sizedToText = false;  // also with a width: the edge the alignment names stays
};

void Place(rep::TRepTextControl& control, const TPlace& place) {
  control.SetAlignment(place.alignment);
  control.SetAutoSize(place.width == 0 || place.sizedToText);
  rep::TRepControlSize& size = control.Size();
  size.SetHeight(kTextHeight);
  size.SetLeft(place.left);
  size.SetTop(place.top);
  size.SetWidth(place.width);
  control.SetTransparent(true);
}

// A right-aligned text whose right edge stays at `right` whatever its width.
TPlace EndingAt(double right, double top) { return {right - 10, top, 10, rep::taRightJustify, true}; }

rep::TRepLabel& AddLabel(rep::TRepBand& band, const std::string& caption, const TPlace& place, bool bold = false) {
  rep::TRepLabel& label = band.AddControl<rep::TRepLabel>();
  label.SetCaption(caption);
  Place(label, place);
  if (bold) label.SetFont(rep::TRepFont("Arial", 10, true));
  return label;
}

rep::TRepDBText& AddField(rep::TRepBand& band, db::TDataSet& dataSet, const std::string& field, const TPlace& place) {
  rep::TRepDBText& text = band.AddControl<rep::TRepDBText>();
  text.SetDataSet(&dataSet);
  text.SetDataField(field);
  Place(text, place);
  return text;
}

rep::TRepBand& AddBand(rep::TRepReport& report, rep::TRepBandType type, double height) {
  rep::TRepBand& band = report.AddBand(type);
  band.Size().SetHeight(height);
  band.Size().SetWidth(kBandWidth);
  return band;
}

}  // namespace

TFrmEtiket1::TFrmEtiket1(TDm& dm) {
  setWindowTitle("Etiket");
  RepReport1.SetDataSet(&dm.TOrderlyn);
  RepReport1.SetUnits(rep::TRepUnits::MM);
  rep::TRepPage& page = RepReport1.Page();
  page.SetPaperSize(rep::TRepPaperSize::Custom);
  page.SetOrientation(rep::poPortrait);
  page.SetWidth(70);
  page.SetLength(297);
  page.SetTopMargin(10);
  page.SetBottomMargin(10);
  page.SetLeftMargin(10);
  page.SetRightMargin(10);
  page.SetColumns(1);
  page.SetColumnSpace(0);
  RepReport1.SetZoom(100);
  RepReport1.SetPrintIfEmpty(true);
  RepReport1.SetFont(rep::TRepFont("Arial", 10));
  BuildTitle(dm);
  BuildColumnHeader();
  BuildDetail(dm);
  BuildSummary(dm);
}

void TFrmEtiket1::SpeedButton1Click() { rep::Preview(RepReport1); }

void TFrmEtiket1::BuildTitle(TDm& dm) {
  rep::TRepBand& band = AddBand(RepReport1, rep::rbTitle, 21.96);
  band.Frame().SetDrawAll(true);
  rep::TRepDBText& name = AddField(band, dm.TDefault, "Naam", {1.06, 2.12, 47.89});
  name.SetWordWrap(true);
  name.SetAutoStretch(true);
  AddLabel(band, "Btw:", {2.12, 14.82});
  AddField(band, dm.TDefault, "Btw", {10.58, 14.82});
}

void TFrmEtiket1::BuildColumnHeader() {
  rep::TRepBand& band = AddBand(RepReport1, rep::rbColumnHeader, 12.70);
  band.Frame().SetDrawBottom(true);
  AddLabel(band, "Artikel", {0.79, 3.44}, true);
  AddLabel(band, "Aantal", {0.53, 7.41}, true);
  AddLabel(band, "Prijs", {14.82, 7.14}, true);
  AddLabel(band, "%", {27.52, 7.14}, true);
  AddLabel(band, "Lijntotaal", {32.81, 6.88}, true);
}

void TFrmEtiket1::BuildDetail(TDm& dm) {
  rep::TRepBand& band = AddBand(RepReport1, rep::rbDetail, 8.47);
  band.Frame().SetDrawBottom(true);
  band.Frame().SetStyle(rep::psDot);
  db::TDataSet& lines = dm.TOrderlyn;
  AddField(band, lines, "ARTIKEL", {1.06, 0});
  AddField(band, lines, "AANTAL", {0.79, 3.44, 7.94});
  AddLabel(band, "€", {10.58, 3.44, 3.97, rep::taCenter});
  AddField(band, lines, "PRIJS", {14.82, 3.44});
  AddField(band, lines, "LIJNKORTING", {27.52, 3.17, 4.50});
  AddField(band, lines, "LYNTOTAAL", {33.87, 3.44, 15.35, rep::taRightJustify});
}

void TFrmEtiket1::BuildSummary(TDm& dm) {
  rep::TRepBand& band = AddBand(RepReport1, rep::rbSummary, 42.33);
  AddLabel(band, "Totaal  ex btw", {0, 4.23});
  AddField(band, dm.TOrders, "TOTAAL", EndingAt(48.95, 4.23));
  AddLabel(band, "Btw :", {14.82, 8.47});
  AddField(band, dm.TOrders, "BTW1", EndingAt(48.95, 8.47));
  AddLabel(band, "Totaal :", {0, 16.93}, true);
  rep::TRepDBText& total = AddField(band, dm.TOrders, "TOTAALINCL", EndingAt(49.21, 16.93));
  total.Size().SetHeight(5.29);
  total.SetFont(rep::TRepFont("Arial", 12, true));
  AddField(band, dm.TDefault, "Ordertext1", {14.82, 25.40, 16.40, rep::taCenter});
  AddField(band, dm.TDefault, "Ordertext2", {14.82, 31.75, 16.40, rep::taCenter});
}

}  // namespace till
