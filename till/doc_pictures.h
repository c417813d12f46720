// Pictures for the README: a demo order's receipt and the day closing (Z report) after it, as they
// print, drawn at three times the screen's resolution and cut below the last text; the sales screen
// with a demo order open, and the payment screen of its bill. All add to the database they are
// given (use a copy of a demo database).
#pragma once

#include <QImage>

namespace till {

class TDm;
class TFrmEtiket1;
class TFrmMain;

// Adds an order of four articles (one to four of each) at "Tafel 3" and pictures its receipt
// with the stored options.
QImage DemoReceiptPicture(TDm& dm, TFrmEtiket1& receipt);

// Adds that order, settles it, takes a Z and pictures it.
QImage DemoClosingPicture(TDm& dm);

// Adds that order and shows it on the (shown) sales screen: its lines, totals and the buttons that
// move, merge and split it.
void ShowDemoOrder(TFrmMain& screen, TDm& dm);

// Adds that order and pictures the payment screen of its bill, part paid by card and the rest in
// cash from a 50 note, with the change to give.
QImage DemoPaymentPicture(TDm& dm);

}  // namespace till
