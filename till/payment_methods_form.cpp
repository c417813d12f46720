/*
 * Shows the payment-method table in a navigator and an editable grid that share one data source.
 * The constructor opens the own table "TBetaalwijzen", creating it when needed, before building
 * the controls, and the destructor unbinds both controls before the table and source go. "Contant
 * en Kaart" stores a pending edit, adds the standard methods through the data module and refreshes
 * the table so the grid shows them.
 */
#include "till/payment_methods_form.h"

#include <QPushButton>

#include "platform/ui/error_display.h"
#include "platform/ui/modal_dialog.h"
#include "till/data/own_tables.h"
#include "till/data/payments.h"
#include "till/form_style.h"
#include "till/settings_widgets.h"

namespace till {

TFrmBetaalwijzen::TFrmBetaalwijzen(TDm& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), methods_(OpenOrCreateOwnTable(dm, "TBetaalwijzen")), source_(methods_.get()) {
  setWindowTitle("Betaalwijzen");
  setFixedSize(460, 420);
  Navigator = settings::MakeNavigator(this, QPoint(8, 8));
  Grid = settings::MakeEditableGrid(
      this, QRect(8, 40, 444, 300),
      {{"Volgorde", "VOLGORDE", 70}, {"Naam", "NAAM", 200}, {"Contant", "CONTANT", 80}});
  Navigator->SetDataSource(&source_);
  Grid->SetDataSource(&source_);
  BtnStandaard = style::MakeButton(this, "Contant en Kaart", QRect(8, 352, 160, 56));
  connect(BtnStandaard, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnStandaardClick(); }));
  BtnOK = style::MakeButton(this, "OK", QRect(372, 352, 80, 56));
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmBetaalwijzen::~TFrmBetaalwijzen() {
  // Members are destroyed before the QDialog base deletes its child controls, so the controls must
  // stop using `source_` here.
  Grid->SetDataSource(nullptr);
  Navigator->SetDataSource(nullptr);
}

void TFrmBetaalwijzen::BtnStandaardClick() {
  // A pending edit is posted before the standard methods are added.
  methods_->CheckBrowseMode();
  AddStandardPaymentMethods(dm_);
  methods_->Refresh();
}

void TFrmBetaalwijzen::Execute(TDm& dm, QWidget* parent) {
  TFrmBetaalwijzen dialog(dm, parent);
  ui::ShowModal(dialog);
  dialog.methods_->CheckBrowseMode();  // an edit left pending is stored, as moving off it would
}

}  // namespace till
