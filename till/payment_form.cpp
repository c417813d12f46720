/*
 * Lays out the payment screen at fixed pixel positions and keeps a TBill for the amount due; the
 * bill holds the payment rules, and the dialog only turns typed text into cents, hands it to
 * TBill::Pay and redraws. Each method button carries its own copy of its method and calls PayWith;
 * "Opnieuw" clears the bill's payments. ShowBill rewrites every label from the bill after each
 * change and enables OK only when the bill reports Paid. Execute returns the payments only for an
 * accepted dialog whose bill is paid.
 */
#include "till/payment_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "engine/dataset/database_prompts.h"
#include "platform/db/value_text.h"
#include "platform/ui/error_display.h"
#include "platform/ui/modal_dialog.h"
#include "till/form_style.h"
#include "till/number_keypad.h"

namespace till {
namespace {

// The keypad's key size, handed to MakeNumberKeypad.
constexpr int kKey = 76;  // keypad keys are square
// The left edge shared by the amount field, the keypad and the buttons under it.
constexpr int kKeypadLeft = 470;

QLabel* MakeLabel(QWidget* parent, const QRect& geometry, int pixels, bool bold) {
  auto* label = new QLabel(parent);
  label->setGeometry(geometry);
  label->setFont(style::PixelFont(pixels, bold));
  return label;
}

QString Money(int64_t cents) {
  return QString::fromStdString(CentsText(cents));
}

}  // namespace

TFrmBetalen::TFrmBetalen(const std::vector<TPaymentMethod>& methods, int64_t due, int share, int shares,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), bill_(due, share) {
  // With shares, for example share 2 of 3: "Afrekenen: deel 2 van 3"; with 0 shares plain
  // "Afrekenen".
  setWindowTitle(shares > 0 ? QStringLiteral("Afrekenen: deel %1 van %2").arg(share).arg(shares)
                            : "Afrekenen");
  setFixedSize(760, 540);
  setFont(style::PixelFont(16, true));
  LblTeBetalen = MakeLabel(this, QRect(16, 12, 440, 36), 26, true);
  LblNogTeBetalen = MakeLabel(this, QRect(16, 52, 440, 30), 20, true);
  LblBetalingen = MakeLabel(this, QRect(16, 90, 440, 150), 16, false);
  LblBetalingen->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LblTerug = MakeLabel(this, QRect(16, 246, 440, 44), 30, true);
  // The change label gets the window's colour as its fill and red text.
  style::Fill(*LblTerug, palette().color(QPalette::Window));
  QPalette red = LblTerug->palette();
  red.setColor(QPalette::WindowText, style::kRed);
  LblTerug->setPalette(red);

  // A big button per way to pay, three a row.
  for (size_t i = 0; i < methods.size(); ++i) {
    // Three columns 148 apart and rows 88 apart: for example i = 4 is column 1, row 1, at x 164
    // and y 388.
    const QRect place(16 + static_cast<int>(i % 3) * 148, 300 + static_cast<int>(i / 3) * 88, 140, 80);
    QPushButton* button = style::MakeKey(this, QString::fromStdString(methods[i].name), place);
    connect(button, &QPushButton::clicked, this,
            ui::Guarded([this, method = methods[i]](bool) { PayWith(method); }));
    MethodButtons.push_back(button);
  }
  BuildKeypad();
  BtnOpnieuw = style::MakeKey(this, "Opnieuw", QRect(kKeypadLeft, 394, 130, 60));
  connect(BtnOpnieuw, &QPushButton::clicked, this, ui::Guarded([this](bool) { ClearPayments(); }));
  BtnAnnuleer = style::MakeKey(this, "Annuleer", QRect(kKeypadLeft + 140, 394, 130, 60));
  connect(BtnAnnuleer, &QPushButton::clicked, this, &QDialog::reject);
  BtnOK = style::MakeKey(this, "OK", QRect(kKeypadLeft, 462, 270, 66));
  style::Fill(*BtnOK, style::kLime);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  ShowBill();
}

void TFrmBetalen::BuildKeypad() {
  EdBedrag = new QLineEdit(this);
  EdBedrag->setGeometry(kKeypadLeft, 12, 270, 44);
  EdBedrag->setFont(style::PixelFont(26, true));
  EdBedrag->setAlignment(Qt::AlignRight);
  MakeNumberKeypad(this, EdBedrag, QPoint(kKeypadLeft, 62), kKey);
}

void TFrmBetalen::PayWith(const TPaymentMethod& method) {
  const QString typed = EdBedrag->text().trimmed();
  std::optional<int64_t> given;
  // Nothing typed leaves `given` empty and Pay receives nullptr, which pays what remains.
  if (!typed.isEmpty()) {
    // A dot is turned into a comma before parsing, so "12.50" and "12,50" are read alike.
    const std::optional<double> amount = db::ParseFloatText(QString(typed).replace('.', ',').toStdString());
    if (!amount) {
      // Nothing is paid and the typed text stays for correction.
      dud::DatabasePrompts().ShowInformation("Geen geldig bedrag: " + typed.toStdString());
      return;
    }
    given = Cents(*amount);
  }
  // A non-empty text is Pay's refusal; the typed amount then stays in the field.
  const std::string refused = bill_.Pay(method, given ? &*given : nullptr);
  if (!refused.empty()) {
    dud::DatabasePrompts().ShowInformation(refused);
    return;
  }
  // The field is cleared only after the payment was taken.
  EdBedrag->clear();
  // The payment just made is the last one of the bill.
  const TPayment& paid = bill_.Payments().back();
  // No change empties the label, so a previous payment's change does not stay shown.
  LblTerug->setText(paid.change != 0 ? "Terug: " + Money(paid.change) : QString());
  ShowBill();
}

void TFrmBetalen::ClearPayments() {
  bill_.Clear();
  LblTerug->clear();
  ShowBill();
}

void TFrmBetalen::ShowBill() {
  LblTeBetalen->setText("Te betalen: " + Money(bill_.Due()));
  LblNogTeBetalen->setText("Nog te betalen: " + Money(bill_.Remaining()));
  QStringList paid;
  for (const TPayment& payment : bill_.Payments()) {
    QString line = QString::fromStdString(payment.method) + "  " + Money(payment.amount);
    if (payment.change != 0)
      line += "  (ontvangen " + Money(payment.received) + ", terug " + Money(payment.change) + ")";
    paid.push_back(line);
  }
  LblBetalingen->setText(paid.join('\n'));
  // OK stays disabled until nothing remains.
  BtnOK->setEnabled(bill_.Paid());
}

std::optional<std::vector<TPayment>> TFrmBetalen::Execute(const std::vector<TPaymentMethod>& methods,
                                                          int64_t due, int share, int shares,
                                                          QWidget* parent) {
  TFrmBetalen dialog(methods, due, share, shares, parent);
  // nullopt both for a cancelled dialog and for one accepted while the bill is not paid.
  if (ui::ShowModal(dialog) != QDialog::Accepted || !dialog.Bill().Paid()) return std::nullopt;
  return dialog.Bill().Payments();
}

}  // namespace till
