/*
 * A dialog for choosing another open order of the current order's zone, which will be joined into
 * the current one. The constructor lays out a fixed grid of 4 by 4 panels at the dialog's bottom,
 * a label and a cancel key. BindData opens the zone's orders and hooks the grid's click. Execute
 * makes a fresh dialog, binds it and shows it modally while it is published as FrmSamenvoegen. It
 * returns the number that DBCtrlGrid1Click stored just before it accepted.
 */
#include "till/merge_form.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "engine/dataset/database_prompts.h"
#include "platform/db/field.h"
#include "platform/ui/modal_dialog.h"
#include "platform/ui/record_grid.h"
#include "till/data/data_module.h"
#include "till/dialog_opening.h"
#include "till/form_style.h"
#include "till/till_program.h"

namespace till {
namespace {

constexpr int kColumns = 4;
constexpr int kRows = 4;
// 4 columns of 172 pixels and 4 rows of 113 pixels give a grid of 688 by 452 pixels.
constexpr QSize kPanel(172, 113);

}  // namespace

TFrmSamenvoegen::TFrmSamenvoegen(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Label1(new QLabel(this)),
      DBCtrlGrid1(new ui::TRecordGrid(this)) {
  setWindowTitle("Samenvoegen van tafels");
  resize(714, 543);
  // Centres the dialog on the available area of its screen.
  move(screen()->availableGeometry().center() - rect().center());
  setFont(style::PixelFont(16, true));
  DBCtrlGrid1->SetColCount(kColumns);
  DBCtrlGrid1->SetRowCount(kRows);
  const QSize grid(kColumns * kPanel.width(), kRows * kPanel.height());
  // Bottom-aligned: in the 543-pixel-high dialog, the 452-pixel grid starts at y 91.
  DBCtrlGrid1->setGeometry(QRect(QPoint(0, height() - grid.height()), grid));
  Label1->setGeometry(12, 8, 560, 60);
  Label1->setWordWrap(true);
  QPushButton* cancel = style::MakeKey(this, "Annuleer", QRect(600, 8, 100, 60));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSamenvoegen::BindData(TDm& dm) {
  dm_ = &dm;
  // Lists only the orders of the zone stored on the current order.
  dm.OpenOrdersPerZone(dm.TOrders.FieldByName("Zones").AsInteger());
  DBCtrlGrid1->AddPanelField({"TAFEL", style::PixelFont(16, true), Qt::black, Qt::AlignCenter});
  DBCtrlGrid1->SetColor(style::kSkyBlue);
  DBCtrlGrid1->SetDataSource(&dm.DsOrdersPerZone);
  DBCtrlGrid1->OnClick = [this] { DBCtrlGrid1Click(); };
  Label1->setText("Welke tafel komt bij " +
                  QString::fromStdString(dm.TOrders.FieldByName("TAFEL").AsString()) + " ?");
}

void TFrmSamenvoegen::DBCtrlGrid1Click() {
  const dud::TDUDQuery& orders = dm_->QOrdersPerZone;
  // The tapped order is read from the current record of the zone's query.
  const int tapped = orders.FieldByName("NUMMER").AsInteger();
  const std::string into = dm_->TOrders.FieldByName("TAFEL").AsString();
  // Tapping the current order itself only shows a message, and the dialog stays open.
  if (tapped == dm_->TOrders.FieldByName("NUMMER").AsInteger()) {
    dud::DatabasePrompts().ShowInformation("Tik een andere tafel aan dan " + into);
    return;
  }
  if (!dud::DatabasePrompts().Confirm("Tafel " + orders.FieldByName("TAFEL").AsString() + " bij tafel " +
                                      into + " voegen ?"))
    return;
  // The number is set only after a yes, just before the dialog closes as accepted.
  chosen_ = tapped;
  accept();
}

std::optional<int> TFrmSamenvoegen::Execute(TDm& dm, QWidget* parent) {
  TFrmSamenvoegen dialog(parent);
  dialog.BindData(dm);
  TPublishedDialog published(FrmSamenvoegen, dialog);
  // A stored number of 0 counts as no choice as well, so an order numbered 0 is never returned.
  if (ui::ShowModal(dialog) != QDialog::Accepted || dialog.chosen_ == 0) return std::nullopt;
  return dialog.chosen_;
}

}  // namespace till
