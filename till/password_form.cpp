/*
 * Builds the password dialog's widgets at fixed positions and checks the typed text against the
 * "Paswoord" field of the Default table. Execute makes a dialog on the stack, binds the data
 * module, publishes it as FormPAS for as long as the modal run lasts and shows it. BitBtn2Click is
 * reached both from the confirm button and from Enter through FormKeyDown. A match runs `behind_`
 * or the settings screen first and accepts only after that returns.
 */
#include "till/password_form.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <utility>

#include "engine/dataset/database_prompts.h"
#include "platform/db/field.h"
#include "platform/ui/error_display.h"
#include "platform/ui/modal_dialog.h"
#include "till/data/data_module.h"
#include "till/dialog_opening.h"
#include "till/form_style.h"
#include "till/settings_form.h"
#include "till/till_program.h"

namespace till {
namespace {

// A picture-only button using a standard icon from the parent's style.
QPushButton* MakePictureButton(QWidget* parent, QStyle::StandardPixmap picture, const QRect& geometry) {
  auto* button = new QPushButton(parent->style()->standardIcon(picture), QString(), parent);
  button->setGeometry(geometry);
  // Enter is the dialog's own key (FormKeyDown): no button is pressed by it besides.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TFormPAS::TFormPAS(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Paswoord");
  setFixedSize(249, 135);
  setFont(style::PixelFont(11, false));
  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, 0, width(), 33);
  BitBtn2 = MakePictureButton(Panel1, QStyle::SP_DialogApplyButton, QRect(176, 4, 25, 25));
  connect(BitBtn2, &QPushButton::clicked, this, ui::Guarded([this](bool) { BitBtn2Click(); }));
  // Escape closes the dialog the same way.
  BitBtn1 = MakePictureButton(Panel1, QStyle::SP_DialogCancelButton, QRect(207, 4, 25, 25));
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  Label1 = new QLabel("Geef paswoord", this);
  Label1->setFont(style::PixelFont(13, true));
  Label1->move(65, 39);
  // Prefilled with "plenvik"; FormCreate selects it so that typing replaces it.
  Edit1 = new QLineEdit("plenvik", this);
  Edit1->setGeometry(65, 60, 121, 21);
  Edit1->setEchoMode(QLineEdit::Password);
  FormCreate();
}

void TFormPAS::BindData(TDm& dm) { dm_ = &dm; }

void TFormPAS::Execute(TDm& dm, QWidget* parent, std::function<void()> behind) {
  TFormPAS dialog(parent);
  dialog.BindData(dm);
  dialog.behind_ = std::move(behind);
  // The publication lasts as long as `published`, which outlives the modal run below.
  TPublishedDialog published(FormPAS, dialog);
  ui::ShowModal(dialog);
}

void TFormPAS::FormCreate() { Edit1->selectAll(); }

void TFormPAS::FormKeyDown(const QKeyEvent& event) {
  // Return and the keypad's Enter both click confirm, so the same check runs as for a tap.
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) BitBtn2->click();
}

void TFormPAS::BitBtn2Click() {
  // A "Default" table without a row reads as an empty password.
  const std::string password = dm_->TDefault.FieldByName("Paswoord").AsString();
  // An exact comparison: case and trailing spaces count.
  if (Edit1->text().toStdString() != password) {
    dud::DatabasePrompts().ShowInformation("  ! VERKEERD PASWOORD !\r          Probeer opnieuw");
    // Focus and an empty field for the next try; returning here keeps the dialog open.
    Edit1->setFocus();
    Edit1->clear();
    return;
  }
  // Without `behind_` the settings screen opens with this dialog as its parent.
  if (behind_)
    behind_();
  else
    TFrmInstellingen::Execute(*dm_, this);
  // Reached only after the settings screen or `behind_` has returned.
  accept();
}

}  // namespace till
