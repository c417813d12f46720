/*
 * Tests of the new-order dialog and of CreateOrder. NewOrderDialogTest binds and shows one dialog
 * over the fixture's data module. Its tests walk from a zone to a table, check the table grid's
 * row count, the on-screen keyboard, and Enter and Escape. NewOrderTest works the dialog inside
 * Execute through OperateDialogs, whose callback taps the shown dialog. It then checks the orders
 * that CreateOrder stores: their number, zone, name length, duplicates, and a post that fails.
 */
#include "till/new_order_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <stdexcept>

#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/ui/record_grid.h"
#include "till/new_order.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using testing::Button;
using testing::OperateDialogs;
using testing::Tap;

// The names a record grid shows, panel by panel.
std::vector<QString> Shown(const ui::TRecordGrid& grid) {
  // Skips panels that show no record, and reads the first label found on each panel.
  std::vector<QString> texts;
  for (int i = 0; i < grid.PanelCount(); ++i)
    if (grid.PanelShowsRecord(i)) texts.push_back(grid.Panel(i)->findChild<QLabel*>()->text());
  return texts;
}

// Taps the first panel whose label matches. When none matches, the failure is recorded and the
// test goes on.
void TapPanel(const ui::TRecordGrid& grid, const QString& text) {
  for (int i = 0; i < grid.PanelCount(); ++i)
    if (grid.PanelShowsRecord(i) && grid.Panel(i)->findChild<QLabel*>()->text() == text)
      return Tap(grid.Panel(i));
  ADD_FAILURE() << "no panel " << text.toStdString();
}

// The open orders of a zone, as the sales screen lists them.
std::vector<std::string> OpenOrdersOfZone(TDm& dm, int zone) {
  // The unpaid orders of the zone, in the order the query returns them.
  dud::TDUDQuery& orders = dm.QOrdersPerZone;
  orders.Close();
  orders.ClearSQL();
  orders.AddSQL("Select * from orders");
  orders.AddSQL("where betaald = false");
  orders.AddSQL("and zones =:Par1");
  orders.Params().Items(0).SetAsInteger(zone);
  orders.Open();
  std::vector<std::string> names;
  for (orders.First(); !orders.Eof(); orders.Next()) names.push_back(orders.FieldByName("TAFEL").AsString());
  return names;
}

class NewOrderDialogTest : public testing::TillProgramTest {
 protected:
  // Showing the dialog here runs FormActivate before each test body.
  NewOrderDialogTest() {
    dialog.BindData(dm);
    dialog.show();
  }
  TFrmNieuwOrder dialog;
};

TEST_F(NewOrderDialogTest, ShowsTheZonesAndThenTheTablesOfTheTappedZone) {
  EXPECT_EQ(dialog.pos(), QPoint(0, FrmMain->BtnVerkoper->y()));
  EXPECT_EQ(dialog.focusWidget(), dialog.Edit1);
  EXPECT_TRUE(dialog.PnlZones->isVisible());
  EXPECT_FALSE(dialog.PnlTafelsPerZone->isVisible());
  EXPECT_EQ(Shown(*dialog.DBCtrlGrid6), (std::vector<QString>{"Zaal", "Terras", "Toog"}));

  TapPanel(*dialog.DBCtrlGrid6, "Terras");
  EXPECT_FALSE(dialog.PnlZones->isVisible());
  EXPECT_TRUE(dialog.DBCtrlGrid1->isVisible());
  // The panel keeps its x of 40 and takes y 44 from the zones panel.
  EXPECT_EQ(dialog.PnlTafelsPerZone->pos(), QPoint(40, 44));
  EXPECT_EQ(dm.QTafelsPerZone.SQL(),
            (std::vector<std::string>{"Select * from tafels", "Where zones =:Par1"}));
  EXPECT_EQ(Shown(*dialog.DBCtrlGrid1),
            (std::vector<QString>{"Terras 1", "Terras 2", "Terras 3", "Terras 4", "Terras 5", "Terras 6"}));
  // The zone tapped is the current zone of the whole till.
  EXPECT_EQ(dm.TZone.FieldByName("NAAM").AsString(), "Terras");

  TapPanel(*dialog.DBCtrlGrid1, "Terras 5");
  EXPECT_EQ(dialog.Edit1->text(), "Terras 5");
  EXPECT_FALSE(dialog.PnlTafelsPerZone->isVisible());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(errors.empty());
}

TEST_F(NewOrderDialogTest, TableGridHasARowPerThreeTablesAndAtLeastOne) {
  dm.TZone.Append();
  dm.TZone.FieldByName("NAAM").SetAsString("Tuin");
  dm.TZone.Post();
  // Zaal has 8 tables, Terras 6, Toog 4, Tuin none.
  const std::pair<const char*, int> zones[] = {{"Zaal", 2}, {"Terras", 2}, {"Toog", 1}, {"Tuin", 1}};
  for (const auto& [zone, rows] : zones) {
    // A fresh dialog for each zone, because a tap hides the zone grid.
    TFrmNieuwOrder fresh;
    fresh.BindData(dm);
    fresh.show();
    TapPanel(*fresh.DBCtrlGrid6, zone);
    EXPECT_EQ(fresh.DBCtrlGrid1->RowCount(), rows) << zone;
  }
  // Tuin, tapped last, has no tables, so the query ends empty.
  EXPECT_TRUE(dm.QTafelsPerZone.IsEmpty());
}

TEST_F(NewOrderDialogTest, KeyboardTextReplacesTheNameOnlyWhenItClosesWithOk) {
  dialog.Edit1->setText("Tafel 3");
  // While the keyboard is open, FrmKeyboard points at it; afterwards it points at the start-up
  // instance again.
  TFrmKeyboard* atStartUp = FrmKeyboard;
  const std::pair<bool, QString> cases[] = {{false, "Tafel 3"}, {true, "BAR 2"}};
  for (const auto& [ok, name] : cases) {
    // The init-capture copies ok into the lambda.
    const auto runner = OperateDialogs([&, ok = ok](QDialog& shown) {
      auto& keyboard = dynamic_cast<TFrmKeyboard&>(shown);
      EXPECT_EQ(FrmKeyboard, &keyboard);
      for (const char* key : {"B", "A", "R"}) Tap(Button(*keyboard.Panel1, key));
      Tap(keyboard.SpaceBar);
      Tap(Button(*keyboard.Panel1, "2"));
      if (ok)
        Tap(keyboard.BitBtn1);
      else
        keyboard.close();  // the close box
    });
    Tap(dialog.Button1);
    EXPECT_EQ(dialog.Edit1->text(), name);
    EXPECT_EQ(FrmKeyboard, atStartUp);
  }
}

TEST_F(NewOrderDialogTest, EnterIsOkAndEscapeIsCancel) {
  const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Return, QDialog::Accepted},
                                          {Qt::Key_Escape, QDialog::Rejected}};
  for (const auto& [key, result] : keys) {
    TFrmNieuwOrder fresh;
    // Starting from -1 shows that the key alone set Accepted or Rejected. This dialog is left
    // unbound, since the keys need no data.
    fresh.setResult(-1);
    fresh.show();
    QTest::keyClick(fresh.Edit1, key);
    EXPECT_FALSE(fresh.isVisible());
    EXPECT_EQ(fresh.result(), result);
  }
}

// The data side of "NIEUW": the dialog's name becomes a new order of the current zone.
class NewOrderTest : public testing::TillProgramTest {
 protected:
  std::optional<QString> ChooseTable(const char* zone, const char* table, bool ok) {
    // The runner is kept alive until Execute returns, so the callback can work the modal dialog.
    const auto runner = OperateDialogs([&](QDialog& shown) {
      auto& dialog = dynamic_cast<TFrmNieuwOrder&>(shown);
      EXPECT_EQ(FrmNieuwOrder, &dialog);
      TapPanel(*dialog.DBCtrlGrid6, zone);
      TapPanel(*dialog.DBCtrlGrid1, table);
      Tap(ok ? dialog.BitBtn1 : dialog.BitBtn2);
    });
    return TFrmNieuwOrder::Execute(dm, nullptr);
  }
};

TEST_F(NewOrderTest, ChosenTableBecomesANewOrderOfTheTappedZone) {
  const std::optional<QString> name = ChooseTable("Toog", "Toog 2", true);
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(*name, "Toog 2");
  const int before = dm.TOrders.RecordCount();
  CreateOrder(dm, name->toStdString());
  const db::TField& number = dm.TOrders.FieldByName("NUMMER");
  EXPECT_EQ(dm.TOrders.RecordCount(), before + 1);
  // The number is expected to be one more than the earlier count. For example, with 5 orders the
  // new one is number 6.
  EXPECT_EQ(number.AsInteger(), before + 1);
  EXPECT_EQ(dm.TOrders.FieldByName("TAFEL").AsString(), "Toog 2");
  // Toog is the zone with ID 3 in the test data.
  EXPECT_EQ(dm.TOrders.FieldByName("Zones").AsInteger(), 3);
  EXPECT_FALSE(dm.TOrders.FieldByName("DATUM").IsNull());
  // The new order is current and has no lines yet.
  EXPECT_EQ(dm.TOrders.State(), db::dsBrowse);
  EXPECT_TRUE(dm.TOrderlyn.IsEmpty());
  EXPECT_EQ(OpenOrdersOfZone(dm, 3), (std::vector<std::string>{"Toog 2"}));
}

TEST_F(NewOrderTest, CancelChangesNoOrderButKeepsTheTappedZone) {
  const int before = dm.TOrders.RecordCount();
  TFrmNieuwOrder* atStartUp = FrmNieuwOrder;
  EXPECT_FALSE(ChooseTable("Terras", "Terras 1", false).has_value());
  EXPECT_EQ(dm.TOrders.RecordCount(), before);
  EXPECT_EQ(dm.TZone.FieldByName("NAAM").AsString(), "Terras");
  EXPECT_EQ(FrmNieuwOrder, atStartUp);
}

TEST_F(NewOrderTest, NamesAreCutToTwentyCharactersAndNeedNotBeUnique) {
  // Expected: the empty name is kept, the duplicates are both kept, and the 32-character name
  // becomes its first 20 characters.
  dm.TZone.Last();  // the zone current before: typing a name files it there
  for (const char* name : {"", "Tafel 1", "Tafel 1", "Verjaardagsfeest familie Peeters"})
    CreateOrder(dm, name);
  EXPECT_EQ(OpenOrdersOfZone(dm, 3),
            (std::vector<std::string>{"", "Tafel 1", "Tafel 1", "Verjaardagsfeest fam"}));
}

TEST_F(NewOrderTest, AnOrderThatCannotBeStoredIsNotLeftPending) {
  const int before = dm.TOrders.RecordCount();
  // The failing BeforePost makes Post throw. CreateOrder cancels the append and rethrows, so the
  // table is back in browse state, and after Refresh the count is unchanged.
  dm.TOrders.BeforePost = [](db::TDataSet&) { throw std::runtime_error("disk full"); };
  EXPECT_THROW(CreateOrder(dm, "Tafel 4"), std::runtime_error);
  EXPECT_EQ(dm.TOrders.State(), db::dsBrowse);
  dm.TOrders.BeforePost = nullptr;
  dm.TOrders.Refresh();
  EXPECT_EQ(dm.TOrders.RecordCount(), before);
}

}  // namespace
}  // namespace till
