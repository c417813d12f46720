// "Bestand > Dagafsluiting", behind the settings password: the X report (the figures since the last
// Z, changing nothing), the Z report (closes the period under the next number) and a stored Z
// again, marked "DUPLICAAT"; each shown in the print preview, on receipt paper or on A4.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "till/data/day_closing.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace rep {
class TRepReport;
}

namespace till {

class TDm;

class TFrmDagafsluiting : public QDialog {
 public:
  TFrmDagafsluiting(TDm& dm, QWidget* parent = nullptr);

  static void Execute(TDm& dm, QWidget* parent);

  void BtnXClick();
  // Asks first; a period without settlements is refused with the reason.
  void BtnZClick();
  void BtnDuplicaatClick();

  QPushButton* BtnX;
  QPushButton* BtnZ;
  QPushButton* BtnDuplicaat;
  QSpinBox* EdZNummer;  // the stored Z to print again
  QCheckBox* CbA4;
  QPushButton* BtnSluiten;

  // Shows a report; the print preview unless a test says otherwise.
  std::function<void(rep::TRepReport&)> ShowReport;

 private:
  void Show(std::vector<std::string> titles, const TReportLines& lines);
  void FollowLastClosing();

  TDm& dm_;
};

}  // namespace till
