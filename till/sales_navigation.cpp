// The sales screen's states and the taps that move between them: waiters, a waiter's zones, a
// zone's open orders, and an opened order with its main groups, sub groups and articles. A failure
// of the engine leaves the panels as far as the handler got and reaches the general error display
// through the guard every tap and key runs in.
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <array>

#include "platform/db/field.h"
#include "platform/ui/design_scale.h"
#include "platform/ui/record_grid.h"
#include "till/data/data_module.h"
#include "till/main_form.h"
#include "till/screen_colors.h"

namespace till {
namespace {

// The current panel of the tapped group grid, and the articles, take the colour of that panel's
// position.
void ColourByGroupPanel(ui::TRecordGrid& groups, ui::TRecordGrid& articles) {
  static const std::array<QColor, 6> colors = {kAqua, kSkyBlue, kMoneyGreen, kCream, kDesktop, kLime};
  const QColor& color = colors[static_cast<size_t>(std::clamp(groups.PanelIndex(), 0, 5))];
  articles.SetColor(color);
  groups.SetSelectedColor(color);
}

// Rows of a grid showing `records` panels `perRow` at a time, as the screen sizes them: whole
// rows only (rounded down), at least one.
int RowsFor(int records, int perRow) {
  return std::max(records / perRow, 1);
}

}  // namespace

void TFrmMain::FormActivate() {
  BtnVerkoperClick();
  DBCtrlGrid4->SetRowCount(dm_ != nullptr ? dm_->Tverkopers.RecordCount() : 0);
  PnlArtikelen->move(PnlArtikelen->x(), PnlBoven->y() + PnlBoven->height());
  DBCtrlGrid1->SetColor(kAqua);
  PnlArtikelen->hide();
  PnlCijfers->hide();
  PnlKnoppen->move(PnlArtikelen->width(), PnlBoven->height());
  if (wholeScreen_) {
    setGeometry(*wholeScreen_);
  } else {
    // The work area of a maximised window.
    resize(screen()->availableGeometry().size());
    move(0, 0);
  }
  laidOut_ = true;
}

void TFrmMain::BtnVerkoperClick() {
  PnlVerkopers->setGeometry(PnlArtikelen->x(), PnlBoven->height(), PnlArtikelen->width(), PnlArtikelen->height());
  DBCtrlGrid4->setGeometry(PnlVerkopers->rect());
  PnlVerkopers->show();
  for (QWidget* widget : {PnlCijfers, PnlOrdersPerVerkoper, PnlKnoppen, PnlOrderlyn, static_cast<QWidget*>(BtnNieuw),
                          static_cast<QWidget*>(LblVerkopernaam), static_cast<QWidget*>(LblTafel),
                          static_cast<QWidget*>(LblZone), PnlZones, PnlDisplay})
    widget->hide();
}

void TFrmMain::FormKeyDown(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_F1: BitBtn5Click(); break;
    case Qt::Key_F2: BitBtn25Click(); break;
    case Qt::Key_F4: LeaveOrderClick(); break;
    case Qt::Key_F8: BtnBestelClick(); break;
    case Qt::Key_F5: BtnToetsenbordClick(); break;
    case Qt::Key_F6: BtnNieuwClick(); break;
    case Qt::Key_F9: BtnBevestigClick(); break;
    case Qt::Key_F10: BtnAfrekenenClick(); break;
    default: break;
  }
}

void TFrmMain::DBCtrlGrid4Click() {
  DBCtrlGrid6->SetRowCount(RowsFor(dm_->TZone.RecordCount(), 2));
  // Shown only once an order is opened.
  LblVerkopernaam->setText(QString::fromStdString(dm_->Tverkopers.FieldByName("Naam").AsString()));
  PnlArtikelen->hide();
  PnlVerkopers->hide();
  PnlZones->show();
  BtnNieuw->show();
  PnlZones->setGeometry(0, PnlBoven->height(), ui::Scaled(500), ui::Scaled(500));
}

void TFrmMain::DBCtrlGrid6Click() {
  dud::TDUDQuery& orders = dm_->QOrdersPerZone;
  {
    db::TControlsDisabled suspended(dm_->TOrders);
    PnlZones->hide();
    dm_->OpenOrdersPerZone(dm_->TZone.FieldByName("ID").AsInteger());
  }
  PnlOrdersPerVerkoper->move(PnlArtikelen->pos());
  PnlOrdersPerVerkoper->show();
  DBCtrlGrid5->SetRowCount(RowsFor(orders.RecordCount(), 3));
  BtnNieuw->show();
}

void TFrmMain::DBCtrlGrid5Click() {
  const dud::TDUDQuery& listed = dm_->QOrdersPerZone;
  ShowOrder(QString::fromStdString(listed.FieldByName("TAFEL").AsString()));
  // The list may be older than the order: another tap may have removed it since.
  db::TControlsDisabled suspended(dm_->TOrders);
  if (dm_->TOrders.FindKey({db::Variant(listed.FieldByName("NUMMER").AsInteger())}))
    ShowBtwSplit();  // the stored totals stand; only the split is worked out
  else
    BtnVerkoperClick();
}

void TFrmMain::ShowOrder(const QString& table) {
  for (QWidget* widget : {PnlZones, PnlOrdersPerVerkoper, static_cast<QWidget*>(BtnNieuw)}) widget->hide();
  PnlDisplay->show();
  PnlOrderlyn->show();
  PnlOrderlyn->move(PnlKnoppen->x(), PnlKnoppen->y() + PnlKnoppen->height());
  LblTafel->setText(table);
  LblTafel->show();
  LblVerkopernaam->show();
  LblZone->setText("Zone " + QString::fromStdString(dm_->TZone.FieldByName("NAAM").AsString()));
  LblZone->show();
  dm_->THoofdgroep.First();
  selgroep();
  Subgroep();
  PnlArtikelen->show();
  PnlKnoppen->show();
}

void TFrmMain::DBCtrlGrid3Click() {
  selgroep();
  ColourByGroupPanel(*DBCtrlGrid3, *DBCtrlGrid1);
  Subgroep();
}

void TFrmMain::DBCtrlGrid2Click() {
  Subgroep();
  ColourByGroupPanel(*DBCtrlGrid2, *DBCtrlGrid1);
}

void TFrmMain::selgroep() {
  dud::TDUDQuery& subGroups = dm_->QSubgroep;
  subGroups.Close();
  subGroups.ClearSQL();
  subGroups.AddSQL("Select * from subgroep");
  subGroups.AddSQL("where IdHoofdgroep = :par1");
  subGroups.Params().Items(0).SetAsInteger(dm_->THoofdgroep.FieldByName("Id").AsInteger());
  subGroups.Open();
}

// Articles belong to a sub group by its position (1 to 6) within the main group, not by its Id.
void TFrmMain::Subgroep() {
  dud::TDUDQuery& articles = dm_->QSub2;
  db::TControlsDisabled suspended(dm_->TParts);
  articles.Close();
  articles.ClearSQL();
  articles.AddSQL("Select * from parts");
  articles.AddSQL("where groep = :par1");
  articles.Params().Items(0).SetAsInteger(dm_->THoofdgroep.FieldByName("Id").AsInteger());
  articles.AddSQL("and subgroep = :par2");
  // A main group without sub groups has no current panel: its articles of position 1 are shown.
  articles.Params().Items(1).SetAsInteger(std::max(DBCtrlGrid2->PanelIndex(), 0) + 1);
  articles.Open();
}

}  // namespace till
