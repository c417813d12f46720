// The payment screen of a settlement: the bill, what remains of it, and a big button per way to
// pay. The waiter types an amount on the keypad (nothing typed: what remains) and taps how it is
// paid; a cash payment may hand over more than remains and shows the change to give back. Several
// payments may split the bill between ways to pay. OK is possible once nothing remains; "Annuleer"
// gives up, and the settlement then changes nothing.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <vector>

#include "till/data/payments.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace till {

class TFrmBetalen : public QDialog {
 public:
  // A bill of `due` cents; `share` of `shares` when the bill is paid in equal shares (0 of 0: the
  // whole bill).
  TFrmBetalen(const std::vector<TPaymentMethod>& methods, int64_t due, int share, int shares,
              QWidget* parent = nullptr);

  // Opens the screen modally; the payments when it closed with OK.
  static std::optional<std::vector<TPayment>> Execute(const std::vector<TPaymentMethod>& methods, int64_t due,
                                                      int share, int shares, QWidget* parent);

  // Pays the typed amount (or what remains) with the method; a refusal is shown, and the amount
  // stays typed.
  void PayWith(const TPaymentMethod& method);
  void ClearPayments();  // "Opnieuw"

  const TBill& Bill() const { return bill_; }

  QLabel* LblTeBetalen;
  QLabel* LblNogTeBetalen;
  QLabel* LblBetalingen;
  QLabel* LblTerug;  // the change of the last cash payment
  QLineEdit* EdBedrag;
  std::vector<QPushButton*> MethodButtons;
  QPushButton* BtnOpnieuw;
  QPushButton* BtnAnnuleer;
  QPushButton* BtnOK;

 private:
  void BuildKeypad();
  void ShowBill();

  TBill bill_;
};

}  // namespace till
