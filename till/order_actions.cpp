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
#include "till/payment_form.h"
#include "till/receipt_duplicate.h"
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

// Declining the question, or giving up on the payment, ends the action with the silent abort: the
// screen stays as it is. Without ways to pay in the settings no payment is asked for. A settlement
// with payments offers its receipt, which shows them.
void TFrmMain::BtnAfrekenenClick() {
  const std::vector<TPaymentMethod> methods = ReadPaymentMethods(*dm_);
  const int order = dm_->TOrders.IsEmpty() ? 0 : dm_->TOrders.FieldByName("NUMMER").AsInteger();
  TAskPayments askPayments;
  if (!methods.empty())
    askPayments = [this, &methods](int64_t due) { return TFrmBetalen::Execute(methods, due, 0, 0, this); };
  const auto confirm = [](const std::string& question) { return dud::DatabasePrompts().Confirm(question); };
  SettleCurrentOrder(*dm_, confirm, askPayments);
  BtnVerkoperClick();
  if (!methods.empty() && dud::DatabasePrompts().Confirm("Bon afdrukken ?"))
    PreviewDuplicate(*dm_, *FrmEtiket1, order, {.duplicate = false});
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
