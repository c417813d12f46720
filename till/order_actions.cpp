// The actions of the current order's buttons, which function keys run too whatever is shown.
// Actions whose screens do not exist yet (the keypad's entry modes and value, the keyboard, the
// new-order dialog, settlement) do nothing until those screens are added.
#include <QLabel>

#include "till/data/data_module.h"
#include "till/data/order_totals.h"
#include "till/main_form.h"

namespace till {

void TFrmMain::BitBtn5Click() {}

void TFrmMain::BitBtn25Click() {}

void TFrmMain::BtnToetsenbordClick() {}

void TFrmMain::BtnNieuwClick() {}

// Leaves the keypad for the order's buttons and articles.
void TFrmMain::BtnBevestigClick() {
  PnlCijfers->hide();
  PnlKnoppen->show();
  PnlArtikelen->show();
}

void TFrmMain::BtnAfrekenenClick() {}

// A split that fails part-way leaves both captions empty.
void TFrmMain::ShowBtwSplit() {
  Label2->clear();
  Label3->clear();
  const TBtwSplit split = SplitsBtw(*dm_);
  Label2->setText(QString::fromStdString(split.rates));
  Label3->setText(QString::fromStdString(split.vats));
}

}  // namespace till
