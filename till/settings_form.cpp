/*
 * Builds the maintenance dialog for the till's data, with the articles tab made here and the other
 * tabs by BuildOtherTabs; Execute binds it to the data module and runs it modal. BindData hands
 * the data module two callbacks into the dialog, and the destructor takes them back. While the
 * dialog is shown, an application-wide event filter turns Enter into a move to the next control
 * and gives the search field its arrow keys and click. On the articles tab, "Nieuw" appends a
 * part, and "Bevestig" checks the fields and stores the part with the Id of QSubgroep's current
 * row, which closing the main-group list keeps in step.
 */
#include "till/settings_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHideEvent>
#include <QShowEvent>
#include <QTabWidget>

#include "engine/dataset/database_prompts.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/error_display.h"
#include "platform/ui/modal_dialog.h"
#include "till/busy_cursor.h"
#include "till/data/data_module.h"
#include "till/dialog_opening.h"
#include "till/form_style.h"
#include "till/settings_widgets.h"
#include "till/till_program.h"

namespace till {
// A fixed 809 × 591 window: a 57-pixel bar holding OK, then the tabs from y 57 for 460 pixels.
TFrmInstellingen::TFrmInstellingen(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Onderhoud zavroprogramma     ---   Quindel Soft   ---");
  setFixedSize(809, 591);
  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, 0, width(), 57);
  BitBtnOK = style::MakeButton(Panel1, "OK", QRect(736, 8, 57, 41));
  // In a dialog, an auto-default button is pressed by Enter when it has the focus; this one never
  // is.
  BitBtnOK->setAutoDefault(false);
  connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
  PageControl1 = new QTabWidget(this);
  PageControl1->setGeometry(0, 57, width(), 460);
  PageControl1->tabBar()->setFont(style::PixelFont(13, true));
  PageControl1->setStyleSheet("QTabBar::tab { height: 40px; }");
  BuildArtikelen(AddTab("Artikelen"));
  BuildOtherTabs();
}

TFrmInstellingen::~TFrmInstellingen() {
  if (dm_ == nullptr) return;
  dm_->ShowArticleCount = nullptr;
  dm_->HideSubgroepPanel = nullptr;
}

QWidget* TFrmInstellingen::AddTab(const char* caption) {
  auto* tab = new QWidget();
  PageControl1->addTab(tab, caption);
  return tab;
}

void TFrmInstellingen::BuildArtikelen(QWidget* tab) {
  using settings::MakeEdit;
  using settings::MakeLabel;
  using settings::MakeLookup;
  DBNavigator1 = settings::MakeNavigator(
      tab, QPoint(8, 8), {ui::nbFirst, ui::nbPrior, ui::nbNext, ui::nbLast, ui::nbDelete, ui::nbEdit, ui::nbCancel,
                          ui::nbRefresh});
  Button1 = style::MakeButton(tab, "Nieuw", QRect(240, 8, 57, 25));
  connect(Button1, &QPushButton::clicked, this, ui::Guarded([this](bool) { Button1Click(); }));
  Opslaan = style::MakeButton(tab, "Bevestig", QRect(304, 8, 89, 25));
  Opslaan->setFont(style::PixelFont(13, true));
  Opslaan->setStyleSheet("color: red");
  connect(Opslaan, &QPushButton::clicked, this, ui::Guarded([this](bool) { OpslaanClick(); }));
  // The word ZOEKEN is set before the connection, so it starts no search; every edit after that
  // searches.
  EditZoek = new QLineEdit("ZOEKEN", tab);
  EditZoek->setGeometry(416, 8, 121, 24);
  style::Fill(*EditZoek, style::kYellow);
  connect(EditZoek, &QLineEdit::textChanged, this, ui::Guarded([this](const QString&) { EditZoekChange(); }));

  MakeLabel(tab, "Artikel", QPoint(8, 49));
  DBEdit1 = MakeEdit(tab, "Nummer", QRect(95, 45, 201, 24));
  DBEdit1->OnKeyPress = [this](QChar& key) { DBEdit1KeyPress(key); };
  MakeLabel(tab, "Hoofdgroep", QPoint(8, 79));
  DBLookupComboBox1 = MakeLookup(tab, "Groep", "Id", "Naam", QRect(96, 75, 145, 24));
  DBLookupComboBox1->OnCloseUp = [this] { DBLookupComboBox1CloseUp(); };
  MakeLabel(tab, "Subgroep", QPoint(8, 108));
  // No data field: the sub group picked is stored by OpslaanClick through QSubgroep's current row,
  // not by this box.
  DBLookupComboBox2 = MakeLookup(tab, "", "Naam", "Naam", QRect(96, 104, 145, 24));
  // The list offers the sub groups of the main group shown, however it is opened.
  DBLookupComboBox2->OnDropDown = [this] { DBLookupComboBox1CloseUp(); };
  DBLookupComboBox2->OnCloseUp = [this] { DBLookupComboBox2CloseUp(); };
  LblAantal = MakeLabel(tab, "", QPoint(248, 96));
  LblAantal->resize(400, 16);
  MakeLabel(tab, "Verkoopprijs", QPoint(8, 140));
  DBEdit4 = MakeEdit(tab, "Verkprijs", QRect(96, 136, 73, 24));
  DBEdit4->OnKeyPress = [this](QChar& key) { AlleenCijfers(key); };
  MakeLabel(tab, "Doel", QPoint(8, 170));
  DBLookupComboBox5 = MakeLookup(tab, "Doel", "Id", "Plaats", QRect(96, 166, 145, 24));
  MakeLabel(tab, "Btw", QPoint(8, 200));
  DBLookupComboBox3 = MakeLookup(tab, "Btw", "Nummer", "Code", QRect(96, 196, 89, 24));
  DBLookupComboBox3->setFocusPolicy(Qt::ClickFocus);  // the tab key passes it by
  DBEdit3 = MakeEdit(tab, "Btw", QRect(192, 196, 49, 24));
  // Shows the stored Btw value that the combo box beside it sets, and cannot be edited.
  DBEdit3->setEnabled(false);

  DBGrid1 = settings::MakeGrid(tab, QRect(0, 232, width(), 176),
                               {{"Nummer", "Nummer", 140},
                                {"Subgroep", "Subgroep", 114},
                                {"Groep", "Groep", 104},
                                {"Verkprijs", "Verkprijs", 64},
                                {"Btw", "Btw", 64},
                                {"Doel", "Doel", 64}});
}

void TFrmInstellingen::BindArtikelen(TDm& dm) {
  DBNavigator1->SetDataSource(&dm.DsTParts);
  for (ui::TDBEdit* edit : {DBEdit1, DBEdit4, DBEdit3}) edit->SetDataSource(&dm.DsTParts);
  const std::pair<ui::TDBLookupComboBox*, db::TDataSource*> lookups[] = {
      {DBLookupComboBox1, &dm.DsHoofdgroep}, {DBLookupComboBox5, &dm.DsDoel}, {DBLookupComboBox3, &dm.DsBtw}};
  for (auto [lookup, list] : lookups) {
    lookup->SetListSource(list);
    lookup->SetDataSource(&dm.DsTParts);
  }
  DBLookupComboBox2->SetListSource(&dm.DsQSubgroep);
  DBGrid1->SetDataSource(&dm.DsTParts);
}

void TFrmInstellingen::BindData(TDm& dm) {
  dm_ = &dm;
  BindArtikelen(dm);
  // dm_ is set first, as the handlers read it; then each entry of binders_ binds its part of the
  // dialog.
  for (const auto& bind : binders_) bind(dm);
  // Both callbacks capture this, which is why the destructor clears them.
  dm.ShowArticleCount = [this](const std::string& caption) { LblAantal->setText(QString::fromStdString(caption)); };
  dm.HideSubgroepPanel = [this] { Panel3->hide(); };
}

void TFrmInstellingen::Execute(TDm& dm, QWidget* parent) {
  TFrmInstellingen screen(parent);
  screen.BindData(dm);
  TPublishedDialog published(FrmInstellingen, screen);
  ui::ShowModal(screen);
}

void TFrmInstellingen::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system; only the dialog's own show installs the
  // filter, and hideEvent removes it on the matching hide.
  if (event->spontaneous()) return;
  // While shown, Enter is taken before any control sees it, whichever control has the focus; the
  // search field's taps and arrow keys are seen here too.
  qApp->installEventFilter(this);
  ui::RunGuarded([this] { FormActivate(); });
}

void TFrmInstellingen::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) qApp->removeEventFilter(this);
}

void TFrmInstellingen::FormActivate() {
  if (FrmMain != nullptr) move(FrmMain->pos());
  PageControl1->setCurrentIndex(0);
}

bool TFrmInstellingen::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees the key presses of every window; only those of widgets inside this dialog are
  // handled.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (FormKeyPress(key)) return true;
    if (watched == EditZoek && EditZoekKeyDown(key)) return true;
  }
  // A release on the search field selects all its text, but the event still passes on to the
  // field.
  if (watched == EditZoek && event->type() == QEvent::MouseButtonRelease) EditZoekClick();
  return QDialog::eventFilter(watched, event);
}

bool TFrmInstellingen::FormKeyPress(const QKeyEvent& event) {
  if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
  // Enter acts as Tab and is consumed, so neither the focused control nor a default button gets
  // it.
  focusNextChild();
  return true;
}

void TFrmInstellingen::Button1Click() {
  // The new row is in insert state, which OpslaanClick then posts without calling Edit.
  dm_->TParts.Append();
  DBEdit1->setFocus();
}

void TFrmInstellingen::OpslaanClick() {
  // All five must be filled in: the target, main group, sub group, number and sales price.
  const bool filledIn = !DBLookupComboBox5->Text().empty() && !DBLookupComboBox1->Text().empty() &&
                        !DBLookupComboBox2->Text().empty() && !DBEdit1->text().isEmpty() &&
                        !DBEdit4->text().isEmpty();
  if (!filledIn) {
    dud::DatabasePrompts().ShowInformation("Alle vakken moeten ingevuld worden !!!");
    db::Abort();
  }
  dud::TDUDTable& parts = dm_->TParts;
  // After Nieuw the table is already inserting; otherwise the current part is put into edit.
  if (parts.State() != db::dsEdit && parts.State() != db::dsInsert) parts.Edit();
  parts.FieldByName("Subgroep").SetAsInteger(dm_->QSubgroep.FieldByName("Id").AsInteger());
  parts.Post();
  parts.Refresh();
}

void TFrmInstellingen::EditZoekChange() {
  if (dm_ == nullptr) return;
  TBusyCursor busy;
  // Each edit of the text moves TParts to the nearest key, under a busy cursor; nothing happens
  // before a data module is bound.
  dm_->TParts.FindNearest({db::Variant(EditZoek->text().toStdString())});
}

void TFrmInstellingen::EditZoekClick() {
  EditZoek->setFocus();
  EditZoek->selectAll();
}

bool TFrmInstellingen::EditZoekKeyDown(const QKeyEvent& event) {
  // Up and Down step through the parts and are consumed, so the text cursor stays where it is.
  if (event.key() == Qt::Key_Up) {
    ui::RunGuarded([this] { dm_->TParts.Prior(); });
    return true;
  }
  if (event.key() == Qt::Key_Down) {
    ui::RunGuarded([this] { dm_->TParts.Next(); });
    return true;
  }
  return false;
}

void TFrmInstellingen::DBEdit1KeyPress(QChar& key) {
  // Only a to z are upper-cased; every other character passes as typed.
  if (key >= 'a' && key <= 'z') key = key.toUpper();
}

void TFrmInstellingen::AlleenCijfers(QChar& key) {
  // A decimal point becomes a comma, so typing 12.5 gives 12,5; then only backspace, comma and
  // digits pass, and any other key, a minus sign too, is replaced by a null character.
  if (key == '.') key = ',';
  const bool passes = key == '\b' || key == ',' || (key >= '0' && key <= '9');
  if (!passes) key = QChar();
}

// Also runs just before the sub-group list opens. The sub group picked stays the current row of
// QSubgroep, which "Bevestig" stores, while the main group shown still has it; otherwise the pick
// is dropped, so that no sub group of another main group is stored in its place.
void TFrmInstellingen::DBLookupComboBox1CloseUp() {
  // Read before the list is reopened, since reopening changes the rows behind the box.
  const db::Variant pickedSubgroup = DBLookupComboBox2->KeyValue();
  dud::TDUDQuery& subgroups = dm_->QSubgroep;
  subgroups.Close();
  subgroups.ClearSQL();
  subgroups.AddSQL("Select * from subgroep");
  subgroups.AddSQL("where IdHoofdgroep = :Par1");
  subgroups.Params().Items(0).SetValue(DBLookupComboBox1->KeyValue());
  subgroups.Open();
  dm_->TSubgroep.Refresh();
  // A null key means nothing was picked; otherwise Locate by name both checks the pick and moves
  // QSubgroep's current row onto it, and when no row matches, the box is cleared.
  if (!db::VarIsNull(pickedSubgroup) && !subgroups.Locate("Naam", {pickedSubgroup}, {}))
    DBLookupComboBox2->setCurrentIndex(-1);
}

void TFrmInstellingen::DBLookupComboBox2CloseUp() {
  // Only a reminder: nothing is stored until Bevestig.
  dud::DatabasePrompts().ShowInformation("Vergeet niet te bevestigen");
}

void TFrmInstellingen::DBLookupComboBox4CloseUp() { dm_->TDefault.Post(); }

// Shows Panel3 again, the panel that the data module's HideSubgroepPanel callback hides.
void TFrmInstellingen::Button2Click() { Panel3->show(); }

}  // namespace till
