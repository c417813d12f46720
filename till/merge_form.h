// The table-merge form: joins another open order of the zone into the current one. Its record grid
// shows the zone's open orders, one panel each; tapping one asks whether to join it. The instance
// made at start-up is never shown and stays unbound; "Samenvoegen" on the sales screen opens a
// fresh one, bound to the open orders of the current zone.
#pragma once

#include <QDialog>
#include <optional>

class QLabel;

namespace ui {
class TRecordGrid;
}

namespace till {

class TDm;

class TFrmSamenvoegen : public QDialog {
 public:
  explicit TFrmSamenvoegen(QWidget* parent = nullptr);

  // Opens a fresh form over the current zone's open orders, published as FrmSamenvoegen while it
  // is open; the number of the order to join into the current one, when one was tapped and the
  // waiter said yes.
  static std::optional<int> Execute(TDm& dm, QWidget* parent);

  // A tap on an open order: the current order itself is refused; another is asked about.
  void DBCtrlGrid1Click();

  QLabel* Label1;  // which table the tapped one joins
  ui::TRecordGrid* DBCtrlGrid1;

 private:
  void BindData(TDm& dm);

  TDm* dm_ = nullptr;
  int chosen_ = 0;
};

}  // namespace till
