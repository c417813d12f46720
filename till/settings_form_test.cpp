#include "till/settings_form.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <stdexcept>

#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_navigator.h"
#include "till/data/own_tables.h"
#include "till/testing/recorded_messages.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using testing::Tap;

// The settings screen over the demo data, shown, in the till's Dutch locale.
class SettingsScreenTest : public testing::TillProgramTest {
 protected:
  SettingsScreenTest() {
    UseDutchLocale();
    screen.BindData(dm);
    screen.show();
    screen.activateWindow();
    active = QTest::qWaitForWindowActive(&screen);
  }
  // Opens the list of `box`, taps the row showing `text` and lets the closing be reported.
  static void Pick(ui::TDBLookupComboBox& box, const QString& text) {
    box.showPopup();
    const int row = box.findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    QAbstractItemView& list = *box.view();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(row, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }));
    QCoreApplication::processEvents();
  }
  static void Type(QWidget* control, const QString& text) {
    control->setFocus();
    QTest::keyClicks(control, text);
  }
  // Types over the whole text of `edit`.
  static void Replace(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  std::string Article() const { return dm.TParts.FieldByName("Nummer").AsString(); }

  testing::RecordedMessages messages;
  TFrmInstellingen screen;
  bool active = false;
};

TEST_F(SettingsScreenTest, OpensOnTheArticlesOverTheSalesScreensCorner) {
  EXPECT_EQ(screen.windowTitle(), "Onderhoud zavroprogramma     ---   Quindel Soft   ---");
  const QTabWidget& tabs = *screen.PageControl1;
  std::vector<QString> captions;
  for (int i = 0; i < tabs.count(); ++i) captions.push_back(tabs.tabText(i));
  EXPECT_EQ(captions, (std::vector<QString>{"Artikelen", "Obers", "Tafels", "Standaard instellingen", "Doel",
                                            "Teksten", "Zone", "Groepen"}));
  EXPECT_EQ(tabs.currentIndex(), 0);
  EXPECT_EQ(screen.pos(), FrmMain->pos());
  // The article's controls show the current article and its lookups' names.
  EXPECT_EQ(screen.DBEdit1->text().toStdString(), Article());
  EXPECT_EQ(screen.DBGrid1->CellText(screen.DBGrid1->SelectedRow(), 0).toStdString(), Article());
  EXPECT_EQ(screen.DBLookupComboBox3->Text(), "Normaal 21%");
  EXPECT_EQ(screen.DBEdit3->text(), "21");
  EXPECT_FALSE(screen.DBEdit3->isEnabled());
  EXPECT_EQ(screen.DBLookupComboBox2->Text(), "");
  EXPECT_EQ(screen.EditZoek->text(), "ZOEKEN");
}

TEST_F(SettingsScreenTest, ArticleCodeTakesCapitalsAndTheSearchKeepsTheCaseTyped) {
  Replace(screen.DBEdit1, "cola 2b");
  EXPECT_EQ(screen.DBEdit1->text(), "COLA 2B");
  EXPECT_EQ(dm.TParts.State(), db::dsEdit);
  dm.TParts.Cancel();

  // Tapping the search field selects its text; every character typed searches the nearest code.
  Tap(screen.EditZoek);
  EXPECT_EQ(screen.EditZoek->selectedText(), "ZOEKEN");
  Type(screen.EditZoek, "Pils 3");
  EXPECT_EQ(screen.EditZoek->text(), "Pils 3");
  EXPECT_EQ(Article(), "Pils 33");
  EXPECT_EQ(screen.DBEdit1->text(), "Pils 33");
  EXPECT_EQ(screen.DBGrid1->CellText(screen.DBGrid1->SelectedRow(), 0), "Pils 33");
  // Up and down move through the articles from the search field.
  QTest::keyClick(screen.EditZoek, Qt::Key_Down);
  EXPECT_NE(Article(), "Pils 33");
  QTest::keyClick(screen.EditZoek, Qt::Key_Up);
  EXPECT_EQ(Article(), "Pils 33");
  EXPECT_EQ(screen.EditZoek->text(), "Pils 3");
}

TEST_F(SettingsScreenTest, PriceKeepsDigitsAndACommaAndStoresTheNumber) {
  ASSERT_TRUE(dm.TParts.FindKey({db::Variant(std::string("Cola"))}));
  Replace(screen.DBEdit4, "3.7a5-");
  EXPECT_EQ(screen.DBEdit4->text(), "3,75");
  QTest::keyClick(screen.DBEdit4, Qt::Key_Backspace);
  Type(screen.DBEdit4, "9");
  dm.TParts.Post();
  EXPECT_DOUBLE_EQ(dm.TParts.FieldByName("Verkprijs").AsFloat(), 3.79);
}

TEST_F(SettingsScreenTest, EnterMovesToTheNextControl) {
  ASSERT_TRUE(active);
  screen.DBEdit1->setFocus();
  QTest::keyClick(screen.DBEdit1, Qt::Key_Return);
  EXPECT_EQ(screen.focusWidget(), screen.DBLookupComboBox1);
  EXPECT_TRUE(screen.isVisible());
}

TEST_F(SettingsScreenTest, MainGroupListChoosesTheSubGroupsOffered) {
  // A new article has no main group yet: its sub-group list is empty.
  Tap(screen.Button1);
  screen.DBLookupComboBox2->showPopup();
  EXPECT_EQ(screen.DBLookupComboBox2->count(), 0);
  screen.DBLookupComboBox2->hidePopup();
  EXPECT_TRUE(dm.QSubgroep.Params().Items(0).IsNull());

  Pick(*screen.DBLookupComboBox1, "Frisdranken");
  EXPECT_EQ(dm.QSubgroep.SQL(), (std::vector<std::string>{"Select * from subgroep", "where IdHoofdgroep = :Par1"}));
  EXPECT_EQ(dm.QSubgroep.Params().Items(0).AsInteger(), 2);
  EXPECT_EQ(dm.THoofdgroep.FieldByName("Naam").AsString(), "Frisdranken");
  screen.DBLookupComboBox2->showPopup();
  std::vector<QString> offered;
  for (int i = 0; i < screen.DBLookupComboBox2->count(); ++i) offered.push_back(screen.DBLookupComboBox2->itemText(i));
  screen.DBLookupComboBox2->hidePopup();
  EXPECT_EQ(offered, (std::vector<QString>{"Cola", "Limonade", "Water", "Sappen", "Tonic", "Karaf"}));
}

TEST_F(SettingsScreenTest, NewArticleIsStoredWithItsGroupsAndTheDefaultVatCode) {
  const int before = dm.TParts.RecordCount();
  Tap(screen.Button1);
  EXPECT_EQ(dm.TParts.State(), db::dsInsert);
  EXPECT_EQ(screen.focusWidget(), screen.DBEdit1);
  Type(screen.DBEdit1, "bitter lemon");
  Pick(*screen.DBLookupComboBox1, "Frisdranken");
  Pick(*screen.DBLookupComboBox2, "Tonic");
  EXPECT_EQ(messages.shown, (std::vector<std::string>{"Vergeet niet te bevestigen"}));
  Type(screen.DBEdit4, "3.2");
  Pick(*screen.DBLookupComboBox5, "Keuken");
  Tap(screen.Opslaan);

  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(dm.TParts.State(), db::dsBrowse);
  EXPECT_EQ(dm.TParts.RecordCount(), before + 1);
  ASSERT_TRUE(dm.TParts.FindKey({db::Variant(std::string("BITTER LEMON"))}));
  EXPECT_EQ(dm.TParts.FieldByName("Groep").AsInteger(), 2);
  EXPECT_EQ(dm.TParts.FieldByName("Subgroep").AsInteger(), 5);
  EXPECT_EQ(dm.TParts.FieldByName("Btw").AsString(), "21");
  EXPECT_EQ(dm.TParts.FieldByName("Doel").AsInteger(), 2);
  EXPECT_DOUBLE_EQ(dm.TParts.FieldByName("Verkprijs").AsFloat(), 3.2);
  EXPECT_EQ(screen.LblAantal->text(), "Aantal artikelen in deze hoofd/subgroep = 3");
}

TEST_F(SettingsScreenTest, BevestigWantsEveryFieldAndASubGroupOfTheMainGroupShown) {
  Tap(screen.Button1);
  Type(screen.DBEdit1, "KAAS");
  Pick(*screen.DBLookupComboBox1, "Frisdranken");
  Type(screen.DBEdit4, "4");
  Pick(*screen.DBLookupComboBox5, "Bar");
  const std::string refused = "Alle vakken moeten ingevuld worden !!!";
  Tap(screen.Opslaan);  // no sub group chosen since the screen opened
  EXPECT_EQ(messages.shown, (std::vector<std::string>{refused}));
  EXPECT_EQ(dm.TParts.State(), db::dsInsert);

  // A sub group picked under another main group is no sub group of the one shown now.
  Pick(*screen.DBLookupComboBox2, "Cola");
  Pick(*screen.DBLookupComboBox1, "Bieren");
  EXPECT_EQ(screen.DBLookupComboBox2->Text(), "");
  Tap(screen.Opslaan);
  EXPECT_EQ(messages.shown.back(), refused);
  EXPECT_EQ(dm.TParts.State(), db::dsInsert);
  dm.TParts.Cancel();
  EXPECT_FALSE(dm.TParts.FindKey({db::Variant(std::string("KAAS"))}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(SettingsScreenTest, ADuplicateCodeIsShownAndTheArticleStaysBeingEdited) {
  const int before = dm.TParts.RecordCount();
  Tap(screen.Button1);
  // Typed codes come in capitals; the stored code "Cola" is given as it stands.
  dm.TParts.FieldByName("Nummer").SetAsString("Cola");
  Pick(*screen.DBLookupComboBox1, "Frisdranken");
  Pick(*screen.DBLookupComboBox2, "Cola");
  Type(screen.DBEdit4, "1");
  Pick(*screen.DBLookupComboBox5, "Bar");
  Tap(screen.Opslaan);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Duplicate"), std::string::npos) << errors[0];
  EXPECT_EQ(dm.TParts.State(), db::dsInsert);
  EXPECT_EQ(screen.DBEdit1->text(), "Cola");
  dm.TParts.Cancel();
  EXPECT_EQ(dm.TParts.RecordCount(), before);
}

TEST_F(SettingsScreenTest, ChoosingTheVatCodeOfNewArticlesStoresIt) {
  screen.PageControl1->setCurrentIndex(3);
  EXPECT_EQ(screen.DBLookupComboBox4->Text(), "Normaal 21%");
  Pick(*screen.DBLookupComboBox4, "Horeca 12%");
  EXPECT_EQ(dm.TDefault.State(), db::dsBrowse);
  dm.TDefault.Refresh();
  EXPECT_EQ(dm.TDefault.FieldByName("BtwArtikelen").AsString(), "12");
  Tap(screen.Button1);
  EXPECT_EQ(dm.TParts.FieldByName("Btw").AsString(), "12");
}

TEST_F(SettingsScreenTest, WijzigenShowsTheSubGroupPanelUntilTheChangeIsStoredOrCancelled) {
  screen.PageControl1->setCurrentIndex(7);
  dm.TSubgroep.First();
  EXPECT_FALSE(screen.Panel3->isVisible());
  for (bool store : {true, false}) {
    Tap(screen.Button2);
    ASSERT_TRUE(screen.Panel3->isVisible());
    EXPECT_EQ(screen.LookupWijzigHoofdgroep->Text(), "Warme dranken");  // Id 1
    Replace(screen.EdWijzigOmschrijving, store ? "Koffie groot" : "Weg");
    EXPECT_EQ(dm.TSubgroep.State(), db::dsEdit);
    if (store)
      dm.TSubgroep.Post();
    else
      dm.TSubgroep.Cancel();
    EXPECT_FALSE(screen.Panel3->isVisible());
    EXPECT_EQ(dm.TSubgroep.FieldByName("Naam").AsString(), "Koffie groot");
  }
}

// The grid of a tab of the settings screen (the first one on "Groepen": the main groups').
ui::TDBGrid& GridOfTab(TFrmInstellingen& screen, int tab) {
  screen.PageControl1->setCurrentIndex(tab);
  // The controls declare no meta-object of their own: they are told apart by their C++ type.
  for (QWidget* control : screen.PageControl1->widget(tab)->findChildren<QWidget*>())
    if (auto* grid = dynamic_cast<ui::TDBGrid*>(control)) return *grid;
  throw std::logic_error("no grid on the tab");
}

// A new owner enters the café's own waiters, zones, destinations and texts in the grids: a new row,
// a name typed into it, and moving on stores it.
TEST_F(SettingsScreenTest, TheMasterTablesAreFilledInTheirGrids) {
  const struct {
    int tab;
    dud::TDUDTable& table;
    const char* field;
  } tabs[] = {{1, dm.Tverkopers, "Naam"}, {4, dm.TDoel, "Plaats"}, {5, dm.TTeksten, "Tekst"}, {6, dm.TZone, "NAAM"}};
  for (const auto& [tab, table, field] : tabs) {
    SCOPED_TRACE(field);
    ui::TDBGrid& grid = GridOfTab(screen, tab);
    const int records = table.RecordCount();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Insert);
    QTest::keyClicks(QApplication::focusWidget(), "Karel");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(table.State(), db::dsBrowse);
    EXPECT_EQ(table.RecordCount(), records + 1);
    EXPECT_TRUE(table.Locate(field, {db::Variant(std::string("Karel"))}, {}));
  }
  EXPECT_EQ(errors, std::vector<std::string>{});
  EXPECT_EQ(messages.shown, std::vector<std::string>{});
}

// Ctrl+Del in the zone grid deletes the zone once confirmed, unless open orders still use it: the
// rule's message says which, and the zone stays.
TEST_F(SettingsScreenTest, AZoneWithOpenOrdersIsNotDeletedFromItsGrid) {
  dm.TOrders.Append();
  dm.TOrders.FieldByName("TAFEL").SetAsString("Toog 1");
  dm.TOrders.FieldByName("Zones").SetAsInteger(3);
  dm.TOrders.Post();
  ui::TDBGrid& grid = GridOfTab(screen, 6);
  grid.ConfirmDelete = [](const QString&) { return true; };
  const int zones = dm.TZone.RecordCount();
  for (const char* zone : {"Toog", "Zaal"}) {
    ASSERT_TRUE(dm.TZone.Locate("NAAM", {db::Variant(std::string(zone))}, {}));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
  }
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Kan zone Toog niet verwijderen: nog open rekeningen 1 (Toog 1)"});
  EXPECT_EQ(dm.TZone.RecordCount(), zones - 1);
  EXPECT_TRUE(dm.TZone.Locate("NAAM", {db::Variant(std::string("Toog"))}, {}));
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// The sales screen has room for six main groups: a seventh row is refused with the rule's message.
TEST_F(SettingsScreenTest, TheMainGroupGridKeepsSixRows) {
  ui::TDBGrid& grid = GridOfTab(screen, 7);
  dm.THoofdgroep.Last();
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Er kunnen maar maximaal zes hoofd- en subgroepen zijn"});
  EXPECT_EQ(dm.THoofdgroep.State(), db::dsBrowse);
  EXPECT_EQ(dm.THoofdgroep.RecordCount(), 6);
  // A name is changed in place.
  QTest::keyClicks(&grid, "Snacks");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  dm.THoofdgroep.Last();
  EXPECT_EQ(dm.THoofdgroep.FieldByName("Naam").AsString(), "Snacks");
}

// The receipt's options are switched on the tab "Standaard instellingen" and stored at once.
TEST_F(SettingsScreenTest, TheReceiptOptionsAreSwitchedThere) {
  screen.PageControl1->setCurrentIndex(3);
  QCheckBox* vatPerRate = nullptr;
  for (QCheckBox* box : screen.PageControl1->widget(3)->findChildren<QCheckBox*>())
    if (box->text() == "Btw per tarief") vatPerRate = box;
  ASSERT_NE(vatPerRate, nullptr);
  EXPECT_TRUE(vatPerRate->isChecked());  // the demo's receipt has every option on
  Tap(vatPerRate);
  EXPECT_FALSE(ReadReceiptOptions(dm).vatSummary);
  EXPECT_TRUE(ReadReceiptOptions(dm).table);
  Tap(vatPerRate);
  EXPECT_TRUE(ReadReceiptOptions(dm).vatSummary);
}

}  // namespace
}  // namespace till
