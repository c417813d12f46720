// The actions of the current order's buttons, which function keys run too whatever is shown.
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dataset/database_prompts.h"
#include "till/data/data_module.h"
#include "till/data/order_totals.h"
#include "till/main_form.h"
#include "till/new_order.h"
#include "till/new_order_form.h"
#include "till/order_tickets.h"
#include "till/receipt_form.h"
#include "till/settlement.h"
#include "till/till_program.h"

namespace till {

// The new order becomes current; its totals and VAT split wait for its first line.
void TFrmMain::BtnNieuwClick() {
  const std::optional<QString> name = TFrmNieuwOrder::Execute(*dm_, this);
  if (name) {
    CreateOrder(*dm_, name->toStdString());
    ShowOrder(*name);
  }
  dm_->THoofdgroep.First();
  dm_->TSubgroep.First();
}

// Declining the question ends the action with the silent abort: the screen stays as it is.
void TFrmMain::BtnAfrekenenClick() {
  SettleCurrentOrder(*dm_, [](const std::string& question) { return dud::DatabasePrompts().Confirm(question); });
  BtnVerkoperClick();
}

// The preview takes over the screen; coming back from it leads to the waiters. A window manager
// says so by activating the screen again, but a kiosk screen without one says nothing: the screen
// is then laid out as soon as the preview is gone.
void TFrmMain::SpeedButton1Click() {
  laidOut_ = false;
  try {
    FrmEtiket1->SpeedButton1Click();
  } catch (...) {
    if (!laidOut_) FormActivate();
    throw;
  }
  if (!laidOut_) FormActivate();
}

void TFrmMain::SetTicketPrinter(std::unique_ptr<TTicketPrinter> printer) {
  ticketPrinter_ = std::move(printer);
  BtnBestel->setText(ticketPrinter_->KnowsAny() ? "Bestel  F8" : "");
}

void TFrmMain::BtnBestelClick() {
  if (dm_ == nullptr || !ticketPrinter_->KnowsAny()) return;
  const std::vector<std::string> failures = SendTickets(*dm_, *ticketPrinter_);
  if (failures.empty()) return;
  std::string message = "Niet verstuurd:";
  for (const std::string& failure : failures) message += "\n" + failure;
  dud::DatabasePrompts().ShowInformation(message);
}

void TFrmMain::LeaveOrderClick() {
  if (dm_ != nullptr && PnlOrderlyn->isVisible() && ticketPrinter_->KnowsAny() && HasUnsentLines(*dm_, *ticketPrinter_) &&
      dud::DatabasePrompts().Confirm("Er zijn nog niet verstuurde lijnen. Nu versturen ?"))
    BtnBestelClick();
  BtnVerkoperClick();
}

// A split that fails part-way leaves both captions empty.
void TFrmMain::ShowBtwSplit() {
  Label2->clear();
  Label3->clear();
  const TBtwSplit split = SplitsBtw(*dm_);
  Label2->setText(QString::fromStdString(split.rates));
  Label3->setText(QString::fromStdString(split.vats));
}

}  // namespace till
