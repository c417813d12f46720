// Pictures for the README: a demo order's receipt and the day closing (Z report) after it, as they
// print, drawn at three times the screen's resolution and cut below the last text. Both add to the
// database they are given (use a copy of a demo database).
#pragma once

#include <QImage>

namespace till {

class TDm;
class TFrmEtiket1;

// Adds an order of four articles (one to four of each) at "Tafel 3" and pictures its receipt
// with the stored options.
QImage DemoReceiptPicture(TDm& dm, TFrmEtiket1& receipt);

// Adds that order, settles it, takes a Z and pictures it.
QImage DemoClosingPicture(TDm& dm);

}  // namespace till
