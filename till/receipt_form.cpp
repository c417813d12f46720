/*
 * Builds the receipt report in code. The constructor fixes a single-column page 70 mm wide and 297
 * mm long with 10 mm margins. Build removes every band and adds, in order, a framed title with the
 * shop and optional particulars, a column header, a detail band over the given lines, and a
 * summary. The summary holds the order's totals, an optional VAT per rate, the payments and a
 * chain of closing-text bands. Place, AddLabel, AddField and AddBand set positions in millimetres
 * within a 50.01 mm band. SpeedButton1Click and WritePdf rebuild with the current order's extras
 * before generating.
 */
#include "till/receipt_form.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "report/db_text.h"
#include "report/printer.h"
#include "report/report_output.h"
#include "report/text_control.h"
#include "till/data/clock_values.h"
#include "till/data/data_module.h"

namespace till {
namespace {

// The page less its left and right margins.
constexpr double kBandWidth = 50.01;
// The height of every text and the step between stacked rows of extras, VAT rates and payments.
constexpr double kTextHeight = 4.50;

// One text control's place, written as {left, top[, width, alignment, sizedToText]}.
struct TPlace {
  double left;
  double top;
  double width = 0;  // 0: sized to the text
  rep::TRepAlignment alignment = rep::taLeftJustify;
  bool sizedToText = false;  // also with a width: the edge the alignment names stays
};

void Place(rep::TRepTextControl& control, const TPlace& place) {
  control.SetAlignment(place.alignment);
  // Without a width, the control sizes to its text. A width such as {1.06, 2.12, 47.89} gives a
  // fixed box unless sizedToText is set.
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

// Bold switches to Arial 10 bold. Otherwise no font is set here.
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

// Every band gets the same width, so positions are measured within the same 50.01 mm.
rep::TRepBand& AddBand(rep::TRepReport& report, rep::TRepBandType type, double height) {
  rep::TRepBand& band = report.AddBand(type);
  band.Size().SetHeight(height);
  band.Size().SetWidth(kBandWidth);
  return band;
}

}  // namespace

TFrmEtiket1::TFrmEtiket1(TDm& dm) : dm_(dm) {
  setWindowTitle("Etiket");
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
  // An order without lines still produces a receipt.
  RepReport1.SetPrintIfEmpty(true);
  RepReport1.SetFont(rep::TRepFont("Arial", 10));
  // Built once with no extras, so the report is complete before any Print.
  Build(dm.TOrderlyn, {});
}

void TFrmEtiket1::SpeedButton1Click() {
  Build(dm_.TOrderlyn, CurrentOrderExtras());
  rep::Preview(RepReport1);
}

void TFrmEtiket1::WritePdf(const std::string& fileName) {
  Build(dm_.TOrderlyn, CurrentOrderExtras());
  rep::TRepPrinter printer;
  printer.SetDestination(rep::qrdMetafile);
  // The document is titled by the current order's number.
  printer.SetTitle("Ticket " + dm_.TOrders.FieldByName("NUMMER").AsString());
  RepReport1.CreateReport(printer);
  printer.SavePdf(fileName);
}

TReceiptExtras TFrmEtiket1::CurrentOrderExtras() {
  TReceiptExtras extras;
  extras.options = ReadReceiptOptions(dm_);
  extras.when = db::DateTimeText(Now());
  extras.table = dm_.TOrders.FieldByName("TAFEL").AsString();
  // Without an active waiter table, the waiter line reads "Ober: " with nothing after it.
  extras.waiter = dm_.Tverkopers.Active() ? dm_.Tverkopers.FieldByName("Naam").AsString() : "";
  extras.ticket = dm_.TOrders.FieldByName("NUMMER").AsString();
  if (extras.options.vatSummary) extras.rates = VatPerRate(dm_, dm_.TOrderlyn);
  return extras;
}

void TFrmEtiket1::Build(db::TDataSet& lines, const TReceiptExtras& extras) {
  while (!RepReport1.Bands().empty()) RepReport1.RemoveBand(*RepReport1.Bands().front());
  // The report runs over `lines`, which is also the data set BuildDetail binds its fields to.
  RepReport1.SetDataSet(&lines);
  BuildTitle(extras);
  BuildColumnHeader();
  BuildDetail(lines);
  BuildSummary(extras);
}

void TFrmEtiket1::BuildTitle(const TReceiptExtras& extras) {
  rep::TRepBand& band = AddBand(RepReport1, rep::rbTitle, 21.96);
  band.Frame().SetDrawAll(true);
  rep::TRepDBText& name = AddField(band, dm_.TDefault, "Naam", {1.06, 2.12, 47.89});
  name.SetWordWrap(true);
  name.SetAutoStretch(true);
  AddLabel(band, "Btw:", {2.12, 14.82});
  AddField(band, dm_.TDefault, "Btw", {10.58, 14.82});

  // The extras, one a line, in a band of their own under the framed shop.
  std::vector<std::pair<std::string, bool>> lines;  // text, bold
  // DUPLICAAT comes first and bold, above the particulars.
  if (extras.duplicate) lines.push_back({"DUPLICAAT", true});
  const TReceiptOptions& options = extras.options;
  if (options.dateTime) lines.push_back({"Datum: " + extras.when, false});
  if (options.table) lines.push_back({"Tafel: " + extras.table, false});
  if (options.waiter) lines.push_back({"Ober: " + extras.waiter, false});
  if (options.ticketNumber) lines.push_back({"Ticket: " + extras.ticket, false});
  // With no extras, no child band is added and the title stays as it was.
  if (lines.empty()) return;
  band.SetHasChild(true);
  rep::TRepBand& child = *band.ChildBand();
  // With three lines, for example, the band is 2 + 3 × 4.5 = 15.5 mm, and the rows start at 1, 5.5
  // and 10 mm.
  child.Size().SetHeight(2 + kTextHeight * static_cast<double>(lines.size()));
  child.Size().SetWidth(kBandWidth);
  double top = 1;
  for (const auto& [text, bold] : lines) {
    AddLabel(child, text, {1.06, top}, bold);
    top += kTextHeight;
  }
}

// The share and the payments, a row each with the amount at the right, from `top` down; returns
// where the closing texts go.
double TFrmEtiket1::BuildPayments(rep::TRepBand& band, const TReceiptExtras& extras, double top) {
  // Rows are collected first so that nothing is placed, and `top` stays as it is, when there are
  // none.
  std::vector<std::tuple<std::string, int64_t, bool>> rows;  // caption, cents, bold
  if (extras.shares > 0)
    rows.push_back({"Deel " + std::to_string(extras.share) + " van " + std::to_string(extras.shares),
                    extras.shareAmount, true});
  for (const TPayment& payment : extras.payments) {
    // A share's receipt lists only the payments made for that share. A whole bill lists every
    // payment.
    if (extras.shares > 0 && payment.share != extras.share) continue;
    rows.push_back({payment.method, payment.amount, false});
    // "Ontvangen" and "Terug" are added only when change was given. For example, 2000 cents
    // received on a 1750-cent payment adds rows of 2000 and 250.
    if (payment.change != 0) {
      rows.push_back({"Ontvangen", payment.received, false});
      rows.push_back({"Terug", payment.change, false});
    }
  }
  if (rows.empty()) return top;
  for (const auto& [caption, cents, bold] : rows) {
    AddLabel(band, caption, {0, top}, bold);
    AddLabel(band, CentsText(cents), EndingAt(48.95, top), bold);
    top += kTextHeight;
  }
  // There is a 2 mm gap after the last row. Three rows from 25.4 end at 25.4 + 3 × 4.5 + 2 = 40.9.
  return top + 2;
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

void TFrmEtiket1::BuildDetail(db::TDataSet& lines) {
  rep::TRepBand& band = AddBand(RepReport1, rep::rbDetail, 8.47);
  band.Frame().SetDrawBottom(true);
  band.Frame().SetStyle(rep::psDot);
  AddField(band, lines, "ARTIKEL", {1.06, 0});
  AddField(band, lines, "AANTAL", {0.79, 3.44, 7.94});
  // The euro sign is a fixed label, so it appears once per detail row, even for a single empty
  // detail.
  AddLabel(band, "€", {10.58, 3.44, 3.97, rep::taCenter});
  AddField(band, lines, "PRIJS", {14.82, 3.44});
  AddField(band, lines, "LIJNKORTING", {27.52, 3.17, 4.50});
  AddField(band, lines, "LYNTOTAAL", {33.87, 3.44, 15.35, rep::taRightJustify});
}

void TFrmEtiket1::BuildSummary(const TReceiptExtras& extras) {
  // 42.33 is only the starting height. It is replaced once the VAT rows and payments are placed.
  rep::TRepBand& band = AddBand(RepReport1, rep::rbSummary, 42.33);
  AddLabel(band, "Totaal  ex btw", {0, 4.23});
  AddField(band, dm_.TOrders, "TOTAAL", EndingAt(48.95, 4.23));
  AddLabel(band, "Btw :", {14.82, 8.47});
  AddField(band, dm_.TOrders, "BTW1", EndingAt(48.95, 8.47));
  AddLabel(band, "Totaal :", {0, 16.93}, true);
  rep::TRepDBText& total = AddField(band, dm_.TOrders, "TOTAALINCL", EndingAt(49.21, 16.93));
  total.Size().SetHeight(5.29);
  total.SetFont(rep::TRepFont("Arial", 12, true));

  // The VAT per rate: a heading and a row a rate, where the closing texts were; they move down.
  double closingTop = 25.40;
  if (extras.options.vatSummary) {
    const auto addRow = [&band](double top, const std::string& rate, const std::string& excluding,
                                const std::string& vat, const std::string& including, bool bold) {
      AddLabel(band, rate, {0, top}, bold);
      AddLabel(band, excluding, EndingAt(23, top), bold);
      AddLabel(band, vat, EndingAt(36, top), bold);
      AddLabel(band, including, EndingAt(48.95, top), bold);
    };
    double top = closingTop;
    addRow(top, "Btw", "Excl.", "Btw", "Incl.", true);
    for (const TVatRate& rate : extras.rates) {
      top += kTextHeight;
      addRow(top, db::FloatText(rate.percentage) + "%", CentsText(Cents(rate.excluding)),
             CentsText(Cents(rate.vat)), CentsText(Cents(rate.including)), false);
    }
    // Two rates, for example, put the heading at 25.4 and the rows at 29.9 and 34.4, which gives
    // 34.4 + 4.5 + 2 = 40.9.
    closingTop = top + kTextHeight + 2;
  }
  closingTop = BuildPayments(band, extras, closingTop);
  // The band ends where the payments end. With no VAT summary and no payments, that is 25.40
  // instead of 42.33.
  band.Size().SetHeight(closingTop);
  // The closing texts, each in a band of its own under the totals so that a long one pushes the
  // next down: centred where they always were (23.02 mm from the band's left edge), they wrap
  // within the paper instead of being cut at their design box's 16.4 mm.
  constexpr double kClosingCentre = 14.82 + 16.40 / 2;
  rep::TRepBand* above = &band;
  // These heights, 6.35 and 10.58 mm, add up with 25.40 to the plain layout's 42.33 mm.
  const std::pair<const char*, double> closings[] = {{"Ordertext1", 31.75 - 25.40}, {"Ordertext2", 42.33 - 31.75}};
  for (const auto& [field, height] : closings) {
    // Each closing band is the child of the one before it: summary, then Ordertext1, then
    // Ordertext2.
    above->SetHasChild(true);
    rep::TRepBand& closing = *above->ChildBand();
    closing.Size().SetHeight(height);
    closing.Size().SetWidth(kBandWidth);
    // A box from 0 twice the centre wide, 46.04 mm, keeps the centred text at 23.02 mm and fits
    // within the 50.01 mm band.
    rep::TRepDBText& text = AddField(closing, dm_.TDefault, field, {0, 0, 2 * kClosingCentre, rep::taCenter});
    text.SetWordWrap(true);
    text.SetAutoStretch(true);
    above = &closing;
  }
}

}  // namespace till
