// The sales screen's buttons for a table's bill as guests change it: move it, merge another into
// it, split part of it off or pay it in equal shares. Each change is stored whole or not at all
// (order_moves.h); the screen then shows the order the waiter goes on with.
#include <QLabel>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "engine/dataset/database_prompts.h"
#include "platform/db/field.h"
#include "till/data/data_module.h"
#include "till/data/payments.h"
#include "till/line_choice_form.h"
#include "till/main_form.h"
#include "till/merge_form.h"
#include "till/new_order_form.h"
#include "till/order_moves.h"
#include "till/payment_form.h"
#include "till/receipt_duplicate.h"
#include "till/settlement.h"
#include "till/till_program.h"

namespace till {

void TFrmMain::ShowCurrentOrder() {
  dm_->TZone.Locate("ID", {dm_->TOrders.FieldByName("Zones").Value()}, {});
  ShowOrder(QString::fromStdString(dm_->TOrders.FieldByName("TAFEL").AsString()));
  ShowBtwSplit();
}

// The table is chosen as for a new order: a zone and one of its tables, or a typed name. Choosing
// a zone there changes the current zone; the order's own zone is current again afterwards.
void TFrmMain::BtnVerplaatsClick() {
  if (dm_->TOrders.IsEmpty()) return;
  const std::optional<TLineChoice> choice = TFrmLijnkeuze::Execute(*dm_, false, this);
  if (!choice) return;
  const std::optional<QString> table = TFrmNieuwOrder::Execute(*dm_, this);
  if (table) {
    if (choice->parts.empty() || choice->all)
      MoveOrder(*dm_, table->toStdString());
    else
      MoveLines(*dm_, choice->parts, table->toStdString());
  }
  ShowCurrentOrder();
}

void TFrmMain::BtnSamenvoegenClick() {
  if (dm_->TOrders.IsEmpty()) return;
  const std::optional<int> other = TFrmSamenvoegen::Execute(*dm_, this);
  if (!other) return;
  MergeOrders(*dm_, *other);
  ShowCurrentOrder();
}

// The lines split off become an order of their own, shown and settled at once; declined, it stays
// open beside the rest of the table's bill. Choosing every line settles the order as it is.
void TFrmMain::BtnSplitsClick() {
  if (dm_->TOrders.IsEmpty()) return;
  const std::optional<TLineChoice> choice = TFrmLijnkeuze::Execute(*dm_, true, this);
  if (!choice) return;
  if (choice->equalShares > 0) return SettleInShares(choice->equalShares);
  if (!choice->all) {
    SplitOff(*dm_, choice->parts);
    ShowCurrentOrder();
  }
  BtnAfrekenenClick();
}

// Each share is paid on a payment screen of its own (none without ways to pay in the settings);
// giving up on any share settles nothing. Then every share has its receipt.
void TFrmMain::SettleInShares(int shares) {
  const std::vector<TPaymentMethod> methods = ReadPaymentMethods(*dm_);
  const int order = dm_->TOrders.FieldByName("NUMMER").AsInteger();
  SettleCurrentOrder(
      *dm_, [](const std::string& question) { return dud::DatabasePrompts().Confirm(question); },
      [&](int64_t due) -> std::optional<std::vector<TPayment>> {
        std::vector<TPayment> payments;
        if (methods.empty()) return payments;
        const std::vector<int64_t> amounts = EqualShares(due, shares);
        for (int share = 1; share <= shares; ++share) {
          const std::optional<std::vector<TPayment>> paid =
              TFrmBetalen::Execute(methods, amounts[static_cast<size_t>(share - 1)], share, shares, this);
          if (!paid) return std::nullopt;
          payments.insert(payments.end(), paid->begin(), paid->end());
        }
        return payments;
      });
  BtnVerkoperClick();
  for (int share = 1; share <= shares; ++share)
    PreviewDuplicate(*dm_, *FrmEtiket1, order, {.duplicate = false, .share = share, .shares = shares});
}

}  // namespace till
