/*
 * Renders a sample receipt as an image. An order for "Tafel 3" is created, and up to four lines
 * are added from the first parts with quantities 1 to 4. The totals are updated and the receipt is
 * built with the current options. Its first page is played onto a white image kScale times the
 * page's size, then cut below the content.
 */
#include "till/receipt_picture.h"

#include <QPainter>
#include <algorithm>

#include "platform/db/field.h"
#include "report/printer.h"
#include "till/data/data_module.h"
#include "till/data/order_totals.h"
#include "till/new_order.h"
#include "till/receipt_form.h"

namespace till {
namespace {

constexpr int kScale = 3;

// The picture down to its last row that is not white, and a margin.
QImage CutBelowContent(const QImage& image) {
  int bottom = image.height() - 1;
  const auto blank = [&image](int row) {
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, row) != qRgb(255, 255, 255)) return false;
    return true;
  };
  while (bottom > 0 && blank(bottom)) --bottom;
  // Keeps 20 × 3 = 60 rows below the last non-white row, but never more than the image's height.
  return image.copy(0, 0, image.width(), std::min(image.height(), bottom + 20 * kScale));
}

}  // namespace

QImage DemoReceiptPicture(TDm& dm, TFrmEtiket1& receipt) {
  CreateOrder(dm, "Tafel 3");
  dm.Tverkopers.First();
  dm.TParts.First();
  // Stops early when there are fewer than four parts. Each line is posted to TOrderlyn and stays
  // there.
  for (int quantity = 1; quantity <= 4 && !dm.TParts.Eof(); ++quantity, dm.TParts.Next()) {
    const double price = dm.TParts.FieldByName("Verkprijs").AsFloat();
    dm.TOrderlyn.Append();
    dm.TOrderlyn.FieldByName("ARTIKEL").SetAsString(dm.TParts.FieldByName("Nummer").AsString());
    dm.TOrderlyn.FieldByName("AANTAL").SetAsFloat(quantity);
    dm.TOrderlyn.FieldByName("PRIJS").SetAsFloat(price);
    dm.TOrderlyn.FieldByName("BTW").SetAsString(dm.TParts.FieldByName("Btw").AsString());
    dm.TOrderlyn.FieldByName("LYNTOTAAL").SetAsCurrency(quantity * price);
    dm.TOrderlyn.Post();
  }
  // Totals are updated before the build, as the summary reads TOrders' stored totals.
  UpdateTotals(dm);
  receipt.Build(dm.TOrderlyn, receipt.CurrentOrderExtras());
  rep::TRepPrinter printer;
  printer.SetDestination(rep::qrdMetafile);
  receipt.RepReport1.CreateReport(printer);
  const print::TPagePicture page = *printer.Page(1);
  QImage image(page.Size() * kScale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  page.Play(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
  painter.end();
  return CutBelowContent(image);
}

}  // namespace till
