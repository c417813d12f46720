// The new-order dialog: the waiter names a new order by tapping a zone and then one of its tables,
// or by typing a free text, on a physical keyboard or on the on-screen one. The zone grid shows the
// data module's zones themselves, so a zone tapped here becomes the current zone of the whole till.
// The dialog only yields the name; the caller creates the order.
#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class TRecordGrid;
}

namespace till {

class TDm;

class TFrmNieuwOrder : public QDialog {
 public:
  explicit TFrmNieuwOrder(QWidget* parent = nullptr);

  // Binds the zone grid to the zones and the table grid to the tables of a zone.
  void BindData(TDm& dm);

  // Opens a fresh dialog modally, published as FrmNieuwOrder while it is open; the order's name
  // when it closed with OK.
  static std::optional<QString> Execute(TDm& dm, QWidget* parent);

  // Handlers.
  void FormActivate();
  void DBCtrlGrid6Click();
  void DBText1Click();
  void Button1Click();

  QPushButton* Button1;  // "Toetsenbord aan"
  QLabel* Label1;
  QLineEdit* Edit1;      // the order's name
  QPushButton* BitBtn2;  // Cancel
  QPushButton* BitBtn1;  // OK
  QWidget* PnlZones;
  ui::TRecordGrid* DBCtrlGrid6;  // zones
  QWidget* PnlTafelsPerZone;
  ui::TRecordGrid* DBCtrlGrid1;  // the tapped zone's tables

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildTop();
  void BuildGrids();

  TDm* dm_ = nullptr;
};

}  // namespace till
