// The sales screen, the till's main window. It holds no data of its own: its grids and labels show
// the current records of the data module's datasets. Its panels are shown and hidden as the waiter
// moves through the screen's states; the window sees every key before its controls do.
#pragma once

#include <QMainWindow>

#include "platform/ui/application.h"

class QAction;
class QLabel;
class QPushButton;

namespace ui {
class TDBGrid;
class TDBText;
class TRecordGrid;
}  // namespace ui

namespace till {

class TDm;

class TFrmMain : public QMainWindow, public ui::TKeyPreview {
 public:
  TFrmMain();

  // Binds the grids and labels to the data module's data sources.
  void BindData(TDm& dm);

  // Handlers.
  void FormActivate();
  void FormKeyDown(const QKeyEvent& event);
  void BtnVerkoperClick();

  // Panels, in drawing order (a later one covers an earlier one).
  QWidget* PnlCijfers;
  QWidget* PnlArtikelen;
  QWidget* PnlBoven;
  QWidget* PnlVerkopers;
  QWidget* PnlOrdersPerVerkoper;
  QWidget* PnlOrderlyn;
  QWidget* PnlZones;
  QWidget* PnlKnoppen;

  // Choice grids: articles, sub groups, main groups, waiters, open orders, zones.
  ui::TRecordGrid* DBCtrlGrid1;
  ui::TRecordGrid* DBCtrlGrid2;
  ui::TRecordGrid* DBCtrlGrid3;
  ui::TRecordGrid* DBCtrlGrid4;
  ui::TRecordGrid* DBCtrlGrid5;
  ui::TRecordGrid* DBCtrlGrid6;
  QWidget* Panel2;

  // Top bar.
  QPushButton* BtnVerkoper;
  QPushButton* BtnNieuw;
  QLabel* LblVerkopernaam;
  QLabel* LblZone;
  QLabel* LblTafel;
  QWidget* PnlDisplay;
  ui::TDBText* DisplayAantal;
  ui::TDBText* DisplayArtikel;
  ui::TDBText* DisplayLyntotaal;

  // Totals of the current order.
  ui::TDBText* TotaalText;
  ui::TDBText* Btw1Text;
  ui::TDBText* TotaalInclText;
  QLabel* Label2;
  QLabel* Label3;
  // The current order's lines, and the buttons that go to its first, prior, next and last line.
  ui::TDBGrid* DBGrid1;
  QWidget* PnlNavigatie;
  QPushButton* BitBtn4;
  QPushButton* BitBtn9;
  QPushButton* BitBtn10;
  QPushButton* BitBtn14;

  // Action buttons.
  QPushButton* BtnUit;
  QPushButton* BtnWijzigen;
  QPushButton* SpeedButton8;
  QPushButton* BtnAfrekenen;
  QPushButton* SpeedButton1;

  QAction* Instellingen1;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void PreviewKeyPress(const QKeyEvent& event) override { FormKeyDown(event); }

 private:
  void BuildTopBar();
  void BuildChoiceGrids();
  void BuildTotals();
  void BuildOrderLines();
  void BuildButtons();

  TDm* dm_ = nullptr;
  // Closing a modal dialog activates the window again, which is not the window becoming active.
  bool deactivatedByModal_ = false;
};

}  // namespace till
