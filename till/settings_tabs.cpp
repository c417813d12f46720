// The settings screen's tabs besides "Artikelen": plain editing of the master tables, with no
// logic beyond the data module's record rules.
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <iterator>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/error_display.h"
#include "till/form_style.h"
#include "till/payment_methods_form.h"
#include "till/data/data_module.h"
#include "till/settings_form.h"
#include "till/settings_widgets.h"

namespace till {
namespace {

using settings::MakeEditableGrid;
using settings::MakeGrid;
using settings::MakeLabeledEdit;
using settings::MakeNavigator;

// Binds every data-aware control on `tab` to `source`; lookups keep their own lists. The controls
// declare no meta-object of their own, so they are told apart by their C++ type.
void BindAll(QWidget& tab, db::TDataSource& source) {
  for (QWidget* control : tab.findChildren<QWidget*>()) {
    if (auto* navigator = dynamic_cast<ui::TDBNavigator*>(control)) navigator->SetDataSource(&source);
    if (auto* grid = dynamic_cast<ui::TDBGrid*>(control)) grid->SetDataSource(&source);
    if (auto* edit = dynamic_cast<ui::TDBEdit*>(control)) edit->SetDataSource(&source);
    if (auto* box = dynamic_cast<ui::TDBCheckBox*>(control)) box->SetDataSource(&source);
    if (auto* lookup = dynamic_cast<ui::TDBLookupComboBox*>(control)) lookup->SetDataSource(&source);
  }
}

// An edit of the "Default" row: its caption, field, and whether it may be changed here.
struct TDefaultEdit {
  const char* caption;
  const char* fieldName;  // "": shows nothing
  bool enabled;
  QRect geometry;
};

// The shop's own data is set up once and shown only; the bank accounts, the password and the
// receipt's texts are kept up to date here.
const TDefaultEdit kDefaultEdits[] = {
    {"Firmanaam", "Naam", false, QRect(120, 8, 250, 24)},
    {"Adres", "Adres", false, QRect(120, 36, 250, 24)},
    {"Woonplaats", "Postcode", false, QRect(120, 64, 60, 24)},
    {"", "Woonplaats", false, QRect(184, 64, 186, 24)},
    {"Telefoon", "Telefoon", false, QRect(120, 92, 250, 24)},
    {"Fax", "", false, QRect(120, 120, 250, 24)},
    {"Ondernemingsnr", "Btw", false, QRect(120, 148, 250, 24)},
    {"Banknummer 1", "Banknummer1", true, QRect(120, 176, 250, 24)},
    {"Banknummer 2", "Banknummer2", true, QRect(120, 204, 250, 24)},
    {"Paswoord", "Paswoord", true, QRect(120, 232, 250, 24)},
    {"Aantal zavrobon", "AantalZavrobon", true, QRect(120, 260, 60, 24)},
    {"Email adres", "Email", true, QRect(120, 288, 250, 24)},
    {"Tickettekst 1", "Ordertext1", true, QRect(510, 8, 280, 24)},
    {"Tickettekst 2", "Ordertext2", true, QRect(510, 36, 280, 24)},
    {"A1-30", "A1_30", true, QRect(510, 64, 280, 24)},
    {"A1-50", "A1_50", true, QRect(510, 92, 280, 24)},
    {"I1", "I1", true, QRect(510, 120, 80, 24)},
    {"I2", "I2", true, QRect(510, 148, 80, 24)},
    {"N1", "N1", true, QRect(510, 176, 80, 24)},
};

const std::pair<const char*, const char*> kDefaultFlags[] = {
    {"Print kopgegevens", "Printkopgegevens"}, {"Print lijntotaal", "Printlijntotaal"}, {"L1", "L1"},
    {"L2", "L2"}, {"L3", "L3"}, {"L4", "L4"}};

}  // namespace

void TFrmInstellingen::BuildOtherTabs() {
  QWidget* obers = AddTab("Obers");
  MakeNavigator(obers, QPoint(8, 8));
  MakeEditableGrid(obers, QRect(8, 40, 300, 360), {{"Naam", "Naam", 200}});
  binders_.push_back([obers](TDm& dm) { BindAll(*obers, dm.DsVerkopers); });

  QWidget* tafels = AddTab("Tafels");
  MakeNavigator(tafels, QPoint(8, 8));
  MakeLabeledEdit(tafels, "Naam :", "NAAM", QRect(118, 44, 165, 24));
  settings::MakeLabel(tafels, "Zone :", QPoint(8, 76));
  auto* zone = settings::MakeLookup(tafels, "ZONES", "ID", "NAAM", QRect(118, 72, 165, 24));
  // The grid only shows the tables; its "ZONE" column names no field and stays empty.
  auto* tables = MakeGrid(tafels, QRect(8, 108, 300, 300), {{"NAAM", "NAAM", 164}, {"ZONE", "", 100}});
  tables->setEnabled(false);
  binders_.push_back([tafels, zone](TDm& dm) {
    zone->SetListSource(&dm.DsZone);
    BindAll(*tafels, dm.DsTafels);
  });

  BuildStandaard(AddTab("Standaard instellingen"));

  QWidget* doel = AddTab("Doel");
  MakeNavigator(doel, QPoint(8, 8));
  MakeEditableGrid(doel, QRect(8, 40, 400, 360), {{"Plaats", "Plaats", 200}, {"Printer", "Printer", 100}});
  settings::MakeTicketPrinterChoices(doel, QPoint(420, 40), 4, binders_);
  binders_.push_back([doel](TDm& dm) { BindAll(*doel, dm.DsDoel); });

  // "Teksten" declares no field objects: its grid shows every field the table has.
  QWidget* teksten = AddTab("Teksten");
  MakeNavigator(teksten, QPoint(8, 8));
  auto* texts = MakeEditableGrid(teksten, QRect(8, 40, 780, 360), {});
  binders_.push_back([teksten, texts](TDm& dm) {
    for (int i = 0; i < dm.TTeksten.FieldCount(); ++i) {
      const std::string& name = dm.TTeksten.Fields(i).FieldName();
      texts->AddColumn({name, name, 250});
    }
    BindAll(*teksten, dm.DsTeksten);
  });

  QWidget* zones = AddTab("Zone");
  MakeNavigator(zones, QPoint(8, 8));
  MakeEditableGrid(zones, QRect(8, 40, 300, 360), {{"NAAM", "NAAM", 200}});
  binders_.push_back([zones](TDm& dm) { BindAll(*zones, dm.DsZone); });

  BuildGroepen(AddTab("Groepen"));
}

void TFrmInstellingen::BuildStandaard(QWidget* tab) {
  MakeNavigator(tab, QPoint(540, 380));
  for (const TDefaultEdit& edit : kDefaultEdits) {
    ui::TDBEdit* made = MakeLabeledEdit(tab, edit.caption, edit.fieldName, edit.geometry);
    made->setEnabled(edit.enabled);
    if (edit.fieldName == std::string("AantalZavrobon")) made->OnKeyPress = [this](QChar& key) { AlleenCijfers(key); };
  }
  // Two columns of three check boxes.
  for (int i = 0; i < static_cast<int>(std::size(kDefaultFlags)); ++i) {
    const auto& [caption, fieldName] = kDefaultFlags[i];
    settings::MakeCheckBox(tab, caption, fieldName, QPoint(400 + 130 * (i / 3), 220 + 24 * (i % 3)));
  }
  settings::MakeLabel(tab, "BtwArtikelen ", QPoint(10, 320));
  DBLookupComboBox4 = settings::MakeLookup(tab, "BtwArtikelen", "Nummer", "Code", QRect(120, 316, 145, 24));
  DBLookupComboBox4->OnCloseUp = [this] { DBLookupComboBox4CloseUp(); };
  settings::MakeEdit(tab, "BtwArtikelen", QRect(272, 316, 40, 24))->setEnabled(false);
  settings::MakeTicketOptions(tab, QPoint(10, 350), binders_);
  QPushButton* methods = style::MakeButton(tab, "Betaalwijzen", QRect(400, 308, 130, 30));
  connect(methods, &QPushButton::clicked, this,
          ui::Guarded([this](bool) { TFrmBetaalwijzen::Execute(*dm_, this); }));
  binders_.push_back([this, tab](TDm& dm) {
    DBLookupComboBox4->SetListSource(&dm.DsBtw);
    BindAll(*tab, dm.DsDefault);
  });
}

// The main groups' names can change (none can be added); a sub group is changed on Panel3, which
// "Wijzigen" shows and storing or cancelling the change hides.
void TFrmInstellingen::BuildGroepen(QWidget* tab) {
  QWidget* mainGroups = new QWidget(tab);
  mainGroups->setGeometry(8, 8, 300, 400);
  settings::MakeLabel(mainGroups, "Hoofdgroepen", QPoint(0, 0));
  MakeNavigator(mainGroups, QPoint(0, 20),
                {ui::nbFirst, ui::nbPrior, ui::nbNext, ui::nbLast, ui::nbEdit, ui::nbPost, ui::nbCancel, ui::nbRefresh});
  MakeEditableGrid(mainGroups, QRect(0, 50, 250, 300), {{"Naam", "Naam", 200}});

  QWidget* subgroups = new QWidget(tab);
  subgroups->setGeometry(320, 8, 300, 400);
  settings::MakeLabel(subgroups, "Subgroepen", QPoint(0, 0));
  MakeNavigator(subgroups, QPoint(0, 20), {ui::nbFirst, ui::nbPrior, ui::nbNext, ui::nbLast});
  MakeGrid(subgroups, QRect(0, 50, 250, 300), {{"Naam", "Naam", 200}});
  Button2 = style::MakeButton(subgroups, "Wijzigen", QRect(0, 356, 89, 25));
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  Panel3 = new QWidget(tab);
  Panel3->setGeometry(520, 260, 280, 140);
  Panel3->hide();
  EdWijzigOmschrijving = MakeLabeledEdit(Panel3, "Wijzig omschrijving", "Naam", QRect(115, 8, 150, 24));
  settings::MakeLabel(Panel3, "Wijzig hoofdgroep", QPoint(5, 42));
  // Bound to the sub group's Id, its number within its main group: the main groups' list offers
  // the numbers 1 to 6 by name. A number its main group has already is refused by the table's key.
  LookupWijzigHoofdgroep = settings::MakeLookup(Panel3, "Id", "Id", "Naam", QRect(115, 38, 150, 24));
  MakeNavigator(Panel3, QPoint(115, 72), {ui::nbPost, ui::nbCancel});

  binders_.push_back([this, mainGroups, subgroups](TDm& dm) {
    BindAll(*mainGroups, dm.DsHoofdgroep);
    BindAll(*subgroups, dm.DsSubgroep);
    LookupWijzigHoofdgroep->SetListSource(&dm.DsHoofdgroep);
    BindAll(*Panel3, dm.DsSubgroep);
  });
}

}  // namespace till
