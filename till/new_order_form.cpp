/*
 * The dialog for naming a new order. A top row holds the keyboard button, the text field, Cancel
 * and OK; below it lie a zone grid and a hidden table grid. Tapping a zone hides the zones, runs
 * the query for that zone's tables and shows the table grid. Tapping a table copies its name into
 * Edit1 and hides the tables again. BindData has to come before any tap, because the handlers and
 * the keyboard button go through dm_. Execute hands the whole exchange to AskText.
 */
#include "till/new_order_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/ui/error_display.h"
#include "platform/ui/record_grid.h"
#include "till/data/data_module.h"
#include "till/dialog_opening.h"
#include "till/form_style.h"
#include "till/keyboard_form.h"
#include "till/till_program.h"

namespace till {
namespace {

// The table grid shows three rows of tables per column.
constexpr int kTablesPerColumn = 3;

// Auto-filling paints the panel's background, so the panel covers whatever lies under it.
QWidget* MakePanel(QWidget* parent, const QRect& geometry) {
  auto* panel = new QWidget(parent);
  panel->setGeometry(geometry);
  panel->setAutoFillBackground(true);
  return panel;
}

}  // namespace

TFrmNieuwOrder::TFrmNieuwOrder(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle("Selekteer tafel of geef een vrije tekst   --- Quindel Soft ---");
  setFixedSize(881, 718);
  setFont(style::PixelFont(16, true));
  BuildTop();
  BuildGrids();
}

void TFrmNieuwOrder::BuildTop() {
  Button1 = style::MakeButton(this, "Toetsenbord aan", QRect(40, 16, 137, 25));
  Button1->setFont(style::PixelFont(13, false));
  connect(Button1, &QPushButton::clicked, this, ui::Guarded([this](bool) { Button1Click(); }));
  Label1 = new QLabel("Tekst :", this);
  Label1->move(208, 16);
  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(268, 13, 185, 28);
  BitBtn2 = style::MakeButton(this, "Cancel", QRect(539, 5, 89, 41));
  // With Cancel not auto-default and OK the default button, Enter in the text field presses OK.
  BitBtn2->setAutoDefault(false);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects as well
  BitBtn1 = style::MakeButton(this, "OK", QRect(636, 4, 73, 41));
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmNieuwOrder::BuildGrids() {
  PnlZones = MakePanel(this, QRect(0, 44, 500, 500));
  DBCtrlGrid6 = new ui::TRecordGrid(PnlZones);
  DBCtrlGrid6->SetColCount(2);
  DBCtrlGrid6->SetRowCount(3);
  DBCtrlGrid6->SetColor(style::kLime);
  DBCtrlGrid6->AddPanelField({"NAAM", style::PixelFont(19, true), Qt::black, Qt::AlignCenter});
  DBCtrlGrid6->setGeometry(PnlZones->rect());
  DBCtrlGrid6->OnClick = [this] { DBCtrlGrid6Click(); };

  PnlTafelsPerZone = MakePanel(this, QRect(40, 8, 761, 633));
  // The tables panel stays hidden until a zone is tapped.
  PnlTafelsPerZone->hide();
  DBCtrlGrid1 = new ui::TRecordGrid(PnlTafelsPerZone);
  DBCtrlGrid1->SetColCount(4);
  DBCtrlGrid1->SetRowCount(kTablesPerColumn);
  DBCtrlGrid1->SetHorizontal(true);
  DBCtrlGrid1->AddPanelField({"NAAM", font(), Qt::black, Qt::AlignCenter});
  DBCtrlGrid1->setGeometry(PnlTafelsPerZone->rect());
  DBCtrlGrid1->hide();
  // A tap on a table's panel or on its name: the name's labels let taps through to the panel.
  DBCtrlGrid1->OnClick = [this] { DBText1Click(); };
}

void TFrmNieuwOrder::BindData(TDm& dm) {
  dm_ = &dm;
  DBCtrlGrid6->SetDataSource(&dm.DsZone);
  DBCtrlGrid1->SetDataSource(&dm.DsTafelsPerZone);
}

std::optional<QString> TFrmNieuwOrder::Execute(TDm& dm, QWidget* parent) {
  return AskText(FrmNieuwOrder, dm, parent);
}

void TFrmNieuwOrder::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shown once per opening: the on-screen keyboard closing over it does not show it again.
  if (!event->spontaneous()) ui::RunGuarded([this] { FormActivate(); });
}

void TFrmNieuwOrder::FormActivate() {
  Edit1->setFocus();
  // Level with the sales screen's "Obers" button, at the screen's left edge.
  move(0, FrmMain->BtnVerkoper->y());
  DBCtrlGrid6->show();
}

void TFrmNieuwOrder::DBCtrlGrid6Click() {
  PnlZones->hide();
  // Keeps the panel's x and takes the zones panel's y, so the panel moves from (40, 8) to (40,
  // 44).
  PnlTafelsPerZone->move(PnlTafelsPerZone->x(), PnlZones->y());
  PnlTafelsPerZone->show();
  DBCtrlGrid1->show();
  dud::TDUDQuery& tables = dm_->QTafelsPerZone;
  // The query is closed before its SQL is rewritten. Par1, the first parameter, gets the ID of the
  // current zone.
  tables.Close();
  tables.ClearSQL();
  tables.AddSQL("Select * from tafels");
  tables.AddSQL("Where zones =:Par1");
  tables.Params().Items(0).SetAsInteger(dm_->TZone.FieldByName("ID").AsInteger());
  tables.Open();
  // One row per three tables, by integer division, and at least one row. For example, 8 tables
  // give 2 rows, 4 tables give 1, and 0 tables give max(1, 0) = 1.
  DBCtrlGrid1->SetRowCount(std::max(1, tables.RecordCount() / kTablesPerColumn));
}

void TFrmNieuwOrder::DBText1Click() {
  // Takes the name from the tables query's current record.
  Edit1->setText(QString::fromStdString(dm_->QTafelsPerZone.FieldByName("NAAM").AsString()));
  PnlTafelsPerZone->hide();
}

void TFrmNieuwOrder::Button1Click() {
  // Edit1 changes only when the keyboard returns a text.
  if (const std::optional<QString> text = TFrmKeyboard::Execute(*dm_, this)) Edit1->setText(*text);
}

}  // namespace till
