// Order entry: an article tap adds a line to the current order or counts its line up, and the keypad
// changes the current line's quantity, discount in percent or free text. Every change of a line
// works out its total and then the order's totals and VAT split again.
//
// The keypad's entry mode is LblDoel's caption; the value is EdDoel's text, typed with a decimal
// comma (the till runs in a locale whose decimal separator is ","). A value that is no number
// leaves the line as it was without a word; a quantity of 0 or a discount above 100 % is refused
// with a message.
//
// Each tap or confirmed value is one step, stored as one transaction: the line, its total and the
// order's totals together, or none of them. A step that fails leaves the screen showing what is
// stored, and the failure is shown.
#include <QLabel>
#include <QLineEdit>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "engine/dataset/database_prompts.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "till/data/clock_values.h"
#include "till/data/data_module.h"
#include "till/data/order_totals.h"
#include "till/data/order_transaction.h"
#include "till/keyboard_form.h"
#include "till/main_form.h"

namespace till {
namespace {

constexpr const char* kQuantityMode = "aantal :";
constexpr const char* kDiscountMode = "korting :";
constexpr const char* kTextMode = "tekst :";
// Omschrijving's size: a longer text keeps its beginning.
constexpr int kTextLength = 50;

// A discount takes at most the whole price: more would make the line pay the guest.
constexpr double kMaxDiscount = 100;

// Refuses a keypad value: the message, then the silent abort; nothing is stored.
[[noreturn]] void RefuseValue(const std::string& message) {
  dud::DatabasePrompts().ShowInformation(message);
  db::Abort();
}

// Appends a line of quantity 1 for the article that is QSub2's current row, in the current order,
// for the current waiter, groups and zone. The new-record rule numbers it.
void AppendArticleLine(TDm& dm) {
  dud::TDUDTable& lines = dm.TOrderlyn;
  const dud::TDUDQuery& article = dm.QSub2;
  lines.Append();
  const auto copy = [&lines](const char* field, const db::TDataSet& from, const char* fromField) {
    lines.FieldByName(field).SetValue(from.FieldByName(fromField).Value());
  };
  lines.FieldByName("AANTAL").SetAsFloat(1);
  copy("TAFEL", dm.TOrders, "TAFEL");
  copy("Verkoper", dm.Tverkopers, "Naam");
  copy("GROEP", dm.THoofdgroep, "Id");
  copy("Doel", article, "Doel");
  copy("SUBGROEP", dm.QSubgroep, "Id");
  lines.FieldByName("Datum").SetAsDateTime(Today());
  copy("ARTIKEL", article, "Nummer");
  copy("BTW", article, "Btw");
  copy("PRIJS", article, "Verkprijs");
  copy("ZONES", dm.TZone, "ID");
  lines.Post();
}

}  // namespace

// From the first tap on, the order's lines are listed, walked and settled in article order.
void TFrmMain::DBCtrlGrid1Click() {
  dud::TDUDTable& lines = dm_->TOrderlyn;
  db::TControlsDisabled suspended(lines);
  lines.SetIndexFieldNames("Ordernr;ARTIKEL");
  // An order without lines reads 0 here, which no order has.
  const db::Variant order(lines.FieldByName("Ordernr").AsInteger());
  const db::Variant article = dm_->QSub2.FieldByName("Nummer").Value();
  ChangeLineInOneStep([&] {
    if (lines.FindKey({order, article})) {
      lines.Edit();
      db::TField& quantity = lines.FieldByName("AANTAL");
      quantity.SetAsFloat(quantity.AsFloat() + 1);
      lines.Post();
    } else {
      AppendArticleLine(*dm_);
    }
  });
}

void TFrmMain::AppendToDoel(const QString& text) {
  EdDoel->setText(EdDoel->text() + text);
}

void TFrmMain::DigitClick(int digit) { AppendToDoel(QString::number(digit)); }

void TFrmMain::nulClick() { AppendToDoel("0"); }

void TFrmMain::puntClick() { AppendToDoel(","); }

void TFrmMain::BitBtn17Click() { EdDoel->clear(); }

void TFrmMain::SetEntryMode(const QString& caption) {
  EdDoel->clear();
  if (PnlCijfers->isVisible()) EdDoel->setFocus();
  LblDoel->setText(caption);
}

void TFrmMain::BitBtn5Click() { SetEntryMode(kQuantityMode); }

void TFrmMain::BitBtn25Click() { SetEntryMode(kDiscountMode); }

// The keyboard's text, when it closed with OK, is confirmed at once; without one the keypad is
// left with nothing changed.
void TFrmMain::BtnToetsenbordClick() {
  SetEntryMode(kTextMode);
  if (const std::optional<QString> text = TFrmKeyboard::Execute(*dm_, this)) EdDoel->setText(*text);
  if (PnlCijfers->isVisible()) EdDoel->setFocus();
  BtnBevestigClick();
}

// Numbers take digits and a decimal comma ("." is typed as one); a text takes anything.
void TFrmMain::EdDoelKeyPress(QChar& key) {
  if (LblDoel->text() == kTextMode) return;
  if (key == '.')
    key = ',';
  else if (key != '\b' && key != ',' && !key.isDigit())
    key = QChar();
}

// The mode and the value stay as they were.
void TFrmMain::BtnWijzigenClick() {
  PnlKnoppen->hide();
  PnlArtikelen->hide();
  PnlCijfers->move(PnlArtikelen->width(), PnlBoven->height());
  PnlCijfers->show();
  EdDoel->setFocus();
}

// The keypad is left and the mode returns to quantity also when storing the value failed.
void TFrmMain::BtnBevestigClick() {
  std::exception_ptr failure;
  const QString value = EdDoel->text();
  if (!value.isEmpty()) {
    try {
      ApplyToCurrentLine(LblDoel->text(), value);
    } catch (...) {
      failure = std::current_exception();
    }
    BitBtn5Click();
  }
  PnlCijfers->hide();
  PnlKnoppen->show();
  PnlArtikelen->show();
  if (failure) std::rethrow_exception(failure);
}

// On an order without lines, editing starts a new line that holds only the value. Without any
// order (a till that never had one) such a line would belong to none, so nothing is written.
void TFrmMain::ApplyToCurrentLine(const QString& mode, const QString& value) {
  if (dm_->TOrders.IsEmpty()) return;
  dud::TDUDTable& lines = dm_->TOrderlyn;
  if (mode == kTextMode) {
    ChangeLineInOneStep([&] {
      lines.Edit();
      lines.FieldByName("Omschrijving").SetAsString(value.left(kTextLength).toStdString());
      lines.Post();
    });
    return;
  }
  const std::optional<double> number = db::ParseFloatText(value.toStdString());
  if (!number) return;
  const bool quantity = mode == kQuantityMode;
  if (quantity && *number == 0) RefuseValue("Een aantal van 0 kan niet: tik een ander aantal in");
  if (!quantity && *number > kMaxDiscount) RefuseValue("Een korting kan niet meer dan 100 % zijn");
  ChangeLineInOneStep([&] {
    lines.Edit();
    lines.FieldByName(quantity ? "AANTAL" : "LIJNKORTING").SetAsFloat(*number);
    lines.Post();
  });
}

void TFrmMain::BerekenLijnTotaal() {
  StoreLineTotal(dm_->TOrderlyn);
  UpdateTotals(*dm_);
}

// The split is shown also after a failure: it is then the split of the stored lines. When it
// fails too, the step's own failure is the news; the split's captions are left empty.
void TFrmMain::ChangeLineInOneStep(const std::function<void()>& change) {
  std::exception_ptr failure;
  try {
    InOrderTransaction(*dm_, [&] {
      change();
      BerekenLijnTotaal();
    });
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    ShowBtwSplit();
  } catch (...) {
    if (!failure) throw;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace till
