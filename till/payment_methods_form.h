// The list of ways to pay, kept in "BETAALWIJZEN" (made here when the file lacks it): a navigator
// and a grid to add, rename, order and remove them, and "Contant en Kaart" to add those two. A
// method marked CONTANT takes the amount received and gives change. An empty list is the till's
// way of asking for no payment at settlement.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/dataset/table_dataset.h"
#include "platform/db/data_source.h"

class QPushButton;

namespace ui {
class TDBGrid;
class TDBNavigator;
}  // namespace ui

namespace till {

class TDm;

class TFrmBetaalwijzen : public QDialog {
 public:
  TFrmBetaalwijzen(TDm& dm, QWidget* parent = nullptr);
  ~TFrmBetaalwijzen() override;

  // Opens the list modally.
  static void Execute(TDm& dm, QWidget* parent);

  void BtnStandaardClick();  // "Contant en Kaart"

  ui::TDBNavigator* Navigator;
  ui::TDBGrid* Grid;
  QPushButton* BtnStandaard;
  QPushButton* BtnOK;

 private:
  TDm& dm_;
  // Made before the controls that show it, and unbound from them before it goes.
  std::unique_ptr<dud::TDUDTable> methods_;
  db::TDataSource source_;
};

}  // namespace till
