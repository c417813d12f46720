// A picture of a receipt as it prints, for the README: the demo's first articles ordered at a
// table, its receipt drawn at three times the screen's resolution and cut below the last text.
#pragma once

#include <QImage>

namespace till {

class TDm;
class TFrmEtiket1;

// Adds an order of four articles (one to four of each) at "Tafel 3" to the database and returns
// the picture of its receipt with the stored options.
QImage DemoReceiptPicture(TDm& dm, TFrmEtiket1& receipt);

}  // namespace till
