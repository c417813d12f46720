// The receipt: a narrow banded report over the current order's lines with the shop's name and VAT
// number at the top and the order's stored totals and the shop's closing texts at the bottom. The
// form is created at start-up and never shown; "Print" on the sales screen previews its report.
#pragma once

#include <QWidget>

#include "report/report.h"

namespace till {

class TDm;

class TFrmEtiket1 : public QWidget {
 public:
  explicit TFrmEtiket1(TDm& dm);

  // "Print": generates the receipt of the current order into the print preview and returns when
  // the preview closes.
  void SpeedButton1Click();

  // Laid out once here; lengths in millimetres from each band's top left corner.
  rep::TRepReport RepReport1;

 private:
  void BuildTitle(TDm& dm);
  void BuildColumnHeader();
  void BuildDetail(TDm& dm);
  void BuildSummary(TDm& dm);
};

}  // namespace till
