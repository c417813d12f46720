// "Bestand > Historiek": the orders settled on a chosen day (number, table, waiter, time, total),
// as recorded in "AFREKENINGEN", and the duplicate receipt of any of them in the print preview.
#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;
class QTableWidget;

namespace till {

class TDm;

class TFrmHistoriek : public QDialog {
 public:
  TFrmHistoriek(TDm& dm, QWidget* parent = nullptr);

  // Opens the dialog modally on today's settlements.
  static void Execute(TDm& dm, QWidget* parent);

  // Lists the settlements of `day`, the earliest first.
  void ShowDay(const QDate& day);
  // The order number of the chosen row; 0 when none is chosen.
  int ChosenOrder() const;

  QDateEdit* EdDag;
  QTableWidget* Lijst;
  QPushButton* BtnAfdrukvoorbeeld;
  QPushButton* BtnSluiten;

 private:
  TDm& dm_;
};

}  // namespace till
