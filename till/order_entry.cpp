// Order entry: an article tap adds a line to the current order or counts its line up, and the keypad
// changes the current line's quantity, discount in percent or free text. Every change of a line
// works out its total and then the order's totals and VAT split again.
//
// The keypad's entry mode is LblDoel's caption; the value is EdDoel's text, typed with a decimal
// comma (the till runs in a locale whose decimal separator is ","). A value that is no number
// leaves the line as it was without a word; a failure to store a change cancels it and is shown.
#include <QLabel>
#include <QLineEdit>
#include <exception>
#include <optional>
#include <string>

#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "till/data/clock_values.h"
#include "till/data/data_module.h"
#include "till/data/order_totals.h"
#include "till/keyboard_form.h"
#include "till/main_form.h"

namespace till {
namespace {

constexpr const char* kQuantityMode = "aantal :";
constexpr const char* kDiscountMode = "korting :";
constexpr const char* kTextMode = "tekst :";
// Omschrijving's size: a longer text keeps its beginning.
constexpr int kTextLength = 50;

// Runs `change` on the order lines; when it fails, the line being edited or added is cancelled
// (the stored line keeps its values) and the failure goes on.
template <typename Change>
void ChangeLine(dud::TDUDTable& lines, Change&& change) {
  try {
    change();
  } catch (...) {
    lines.Cancel();
    throw;
  }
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
  if (lines.FindKey({order, dm_->QSub2.FieldByName("Nummer").Value()})) {
    ChangeLine(lines, [&lines] {
      lines.Edit();
      db::TField& quantity = lines.FieldByName("AANTAL");
      quantity.SetAsFloat(quantity.AsFloat() + 1);
      lines.Post();
    });
  } else {
    ChangeLine(lines, [this] { AppendArticleLine(*dm_); });
  }
  BerekenLijnTotaal();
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
    ChangeLine(lines, [&] {
      lines.Edit();
      lines.FieldByName("Omschrijving").SetAsString(value.left(kTextLength).toStdString());
      lines.Post();
      BerekenLijnTotaal();
    });
    return;
  }
  const std::optional<double> number = db::ParseFloatText(value.toStdString());
  if (!number) return;
  ChangeLine(lines, [&] {
    lines.Edit();
    lines.FieldByName(mode == kQuantityMode ? "AANTAL" : "LIJNKORTING").SetAsFloat(*number);
    lines.Post();
    BerekenLijnTotaal();
  });
}

void TFrmMain::BerekenLijnTotaal() {
  dud::TDUDTable& lines = dm_->TOrderlyn;
  ChangeLine(lines, [&lines] { StoreLineTotal(lines); });
  UpdateTotals(*dm_);
  ShowBtwSplit();
}

}  // namespace till
