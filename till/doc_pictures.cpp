/*
 * Produces README pictures from the data module it is given. AddDemoOrder adds an order at "Tafel
 * 3" with up to four articles taken from TParts and recomputes the totals. Each public function
 * first adds that order, then renders a report through ReportPicture, grabs a payment widget or
 * drives the sales screen. ReportPicture plays the first page of a metafile printout into an image
 * kScale times the page size on a white ground, and CutBelowContent trims the blank area at the
 * bottom.
 */
#include "till/doc_pictures.h"

#include <QLineEdit>
#include <QPainter>
#include <algorithm>

#include "platform/db/field.h"
#include "report/printer.h"
#include "till/closing_report.h"
#include "till/data/clock_values.h"
#include "till/data/day_closing.h"
#include "till/data/data_module.h"
#include "till/data/order_totals.h"
#include "till/data/payments.h"
#include "till/new_order.h"
#include "till/main_form.h"
#include "till/payment_form.h"
#include "till/receipt_form.h"
#include "till/settlement.h"

namespace till {
namespace {

// This factor scales the page size and the margin left below the content: 20 * 3 = 60 pixel rows.
constexpr int kScale = 3;

// The picture down to its last row that is not white, and a margin.
QImage CutBelowContent(const QImage& image) {
  // Rows are scanned upward from the bottom, stopping at row 0 even when the whole image is white.
  int bottom = image.height() - 1;
  const auto blank = [&image](int row) {
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, row) != qRgb(255, 255, 255)) return false;
    return true;
  };
  while (bottom > 0 && blank(bottom)) --bottom;
  // Keeps 60 rows below the last non-white row, capped at the image height. For example, with a
  // height of 1000, content ending at row 700 keeps 760 rows, while content at row 980 keeps all
  // 1000.
  return image.copy(0, 0, image.width(), std::min(image.height(), bottom + 20 * kScale));
}

void AddDemoOrder(TDm& dm) {
  CreateOrder(dm, "Tafel 3");
  dm.Tverkopers.First();
  dm.TParts.First();
  // The first four articles of TParts get quantities 1 to 4; with fewer records, the loop stops at
  // Eof and the order has fewer lines.
  for (int quantity = 1; quantity <= 4 && !dm.TParts.Eof(); ++quantity, dm.TParts.Next()) {
    const double price = dm.TParts.FieldByName("Verkprijs").AsFloat();
    dm.TOrderlyn.Append();
    dm.TOrderlyn.FieldByName("ARTIKEL").SetAsString(dm.TParts.FieldByName("Nummer").AsString());
    dm.TOrderlyn.FieldByName("AANTAL").SetAsFloat(quantity);
    dm.TOrderlyn.FieldByName("PRIJS").SetAsFloat(price);
    // NETTO holds the unit price, and LYNTOTAAL holds quantity times price, for example 3 * 2.50 =
    // 7.50.
    dm.TOrderlyn.FieldByName("NETTO").SetAsCurrency(price);
    dm.TOrderlyn.FieldByName("GROEP").SetAsInteger(dm.TParts.FieldByName("Groep").AsInteger());
    dm.TOrderlyn.FieldByName("BTW").SetAsString(dm.TParts.FieldByName("Btw").AsString());
    dm.TOrderlyn.FieldByName("LYNTOTAAL").SetAsCurrency(quantity * price);
    dm.TOrderlyn.Post();
  }
  // Totals are recomputed after the lines are posted, so the TOTAALINCL that DemoPaymentPicture
  // reads includes them.
  UpdateTotals(dm);
}

QImage ReportPicture(rep::TRepReport& report) {
  rep::TRepPrinter printer;
  printer.SetDestination(rep::qrdMetafile);
  report.CreateReport(printer);
  const print::TPagePicture page = *printer.Page(1);
  // The image is filled white before painting because CutBelowContent treats pure white as empty.
  QImage image(page.Size() * kScale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  page.Play(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
  // Painting is ended before the image is cut and copied.
  painter.end();
  return CutBelowContent(image);
}

}  // namespace

void ShowDemoOrder(TFrmMain& screen, TDm& dm) {
  AddDemoOrder(dm);
  dm.Tverkopers.First();
  screen.DBCtrlGrid4Click();  // the waiter taps his name
  screen.ShowCurrentOrder();
}

QImage DemoPaymentPicture(TDm& dm) {
  AddDemoOrder(dm);
  AddStandardPaymentMethods(dm);
  // The total is passed in cents; a second read of the payment methods is kept so PayWith can be
  // given entries of the same list.
  TFrmBetalen payment(ReadPaymentMethods(dm), Cents(dm.TOrders.FieldByName("TOTAALINCL").AsCurrency()), 0, 0);
  const std::vector<TPaymentMethod> methods = ReadPaymentMethods(dm);
  payment.EdBedrag->setText("10");
  // First 10 is paid with the second method, then 50 with the first, leaving change to show.
  payment.PayWith(methods[1]);
  payment.EdBedrag->setText("50");
  payment.PayWith(methods[0]);
  return payment.grab().toImage();
}

QImage DemoReceiptPicture(TDm& dm, TFrmEtiket1& receipt) {
  AddDemoOrder(dm);
  receipt.Build(dm.TOrderlyn, receipt.CurrentOrderExtras());
  return ReportPicture(receipt.RepReport1);
}

QImage DemoClosingPicture(TDm& dm) {
  AddDemoOrder(dm);
  // Every settlement question is answered yes, so TakeZ has a settled order to close.
  SettleCurrentOrder(dm, [](const std::string&) { return true; });
  const auto [number, lines] = TakeZ(dm, Now());
  // The titles are built the way the day-closing form builds them, with the name first; false
  // selects receipt paper rather than A4.
  TClosingReport closing({dm.TDefault.FieldByName("Naam").AsString(), "Z-rapport " + std::to_string(number)}, lines,
                         false);
  return ReportPicture(closing.Report);
}

}  // namespace till
