// The sales screen driven by taps and keys over a till database, offscreen: waiter, zone, open
// order, then the order with its groups and articles.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/field.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/record_grid.h"
#include "engine/dataset/database_prompts.h"
#include "till/main_form.h"
#include "till/new_order_form.h"
#include "till/screen_colors.h"
#include "till/testing/sales_screen_support.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using testing::AddOrder;
using testing::OpenedOrder;
using testing::PanelTexts;
using testing::StartedTill;
using testing::Tap;
using testing::TillDirectory;
using Texts = std::vector<QString>;

// The names of the screen's panels, buttons and labels that are shown.
std::vector<std::string> Shown() {
  // The order of these entries is the order of Shown()'s result, so every expected list below
  // names the widgets in this order.
  const std::pair<const char*, QWidget*> widgets[] = {
      {"PnlVerkopers", FrmMain->PnlVerkopers},
      {"PnlZones", FrmMain->PnlZones},
      {"PnlOrdersPerVerkoper", FrmMain->PnlOrdersPerVerkoper},
      {"PnlArtikelen", FrmMain->PnlArtikelen},
      {"PnlKnoppen", FrmMain->PnlKnoppen},
      {"PnlCijfers", FrmMain->PnlCijfers},
      {"PnlOrderlyn", FrmMain->PnlOrderlyn},
      {"PnlDisplay", FrmMain->PnlDisplay},
      {"BtnNieuw", FrmMain->BtnNieuw},
      {"LblVerkopernaam", FrmMain->LblVerkopernaam},
      {"LblZone", FrmMain->LblZone},
      {"LblTafel", FrmMain->LblTafel}};
  std::vector<std::string> shown;
  for (const auto& [name, widget] : widgets)
    if (widget->isVisible()) shown.emplace_back(name);
  return shown;
}

// What ShowOrder leaves visible, while the waiter, zone and open-order panels, PnlCijfers and
// BtnNieuw stay hidden.
const std::vector<std::string> kOrderState = {"PnlArtikelen", "PnlKnoppen", "PnlOrderlyn", "PnlDisplay",
                                              "LblVerkopernaam", "LblZone", "LblTafel"};

// Appends a line to the current order.
void AddLine(const std::string& article, const std::string& vatCode, double lineTotal) {
  // LYNTOTAAL is stored as given, so a test can make lines whose sum differs from the order's
  // stored total.
  Dm->TOrderlyn.Append();
  Dm->TOrderlyn.FieldByName("ARTIKEL").SetAsString(article);
  Dm->TOrderlyn.FieldByName("BTW").SetAsString(vatCode);
  Dm->TOrderlyn.FieldByName("LYNTOTAAL").SetAsCurrency(lineTotal);
  Dm->TOrderlyn.Post();
}

TEST(SalesNavigation, WaiterZoneAndOrderTapsLeadToTheOrderWithItsLinesAndStoredTotals) {
  TillDirectory directory;
  StartedTill till(directory);
  ASSERT_TRUE(till.active);
  const int order = AddOrder("Terras 2", 2);
  AddLine("Koffie", "21", 6.75);
  AddLine("Soep", "12", 2.00);
  AddLine("Cola", "21", 3.00);
  // Stored totals that differ from the lines: opening shows them as they are.
  Dm->TOrders.Edit();
  Dm->TOrders.FieldByName("TOTAAL").SetAsCurrency(123.45);
  Dm->TOrders.Post();
  // This order is in the same zone but is left out of the open-order list checked below, which
  // holds unpaid orders only.
  AddOrder("Terras 5", 2, true);
  AddOrder("Tafel 1", 1);  // current from here on

  Tap(*FrmMain->DBCtrlGrid4, 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"PnlZones", "BtnNieuw"}));
  EXPECT_EQ(FrmMain->LblVerkopernaam->text(), "Els");
  // The zones sit at x 0, just under PnlBoven (65 high), and at design scale 1 Scaled(500) is 500.
  EXPECT_EQ(FrmMain->PnlZones->geometry(), QRect(0, 65, 500, 500));
  // One row of two zones: the third is reached by scrolling.
  EXPECT_EQ(PanelTexts(*FrmMain->DBCtrlGrid6), (Texts{"Zaal", "Terras"}));

  // The second zone, Terras: its ID goes to OpenOrdersPerZone, and the list is sized by RowsFor(1,
  // 3), which is one row.
  Tap(*FrmMain->DBCtrlGrid6, 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"PnlOrdersPerVerkoper", "BtnNieuw"}));
  EXPECT_EQ(FrmMain->PnlOrdersPerVerkoper->pos(), FrmMain->PnlArtikelen->pos());
  EXPECT_EQ(PanelTexts(*FrmMain->DBCtrlGrid5), (Texts{"Terras 2"}));  // unpaid orders of the zone only
  EXPECT_EQ(Dm->QOrdersPerZone.SQL(),
            (std::vector<std::string>{"Select * from orders", "where betaald = false", "and zones =:Par1"}));

  // ShowOrder runs first with the listed TAFEL; then FindKey makes the order current in TOrders,
  // and only the VAT split is worked out.
  Tap(*FrmMain->DBCtrlGrid5, 0);
  EXPECT_EQ(Shown(), kOrderState);
  EXPECT_EQ(FrmMain->LblTafel->text(), "Terras 2");
  EXPECT_EQ(FrmMain->LblZone->text(), "Zone Terras");
  // QRect::bottom() is top + height - 1, so bottom() + 1 is the y just below PnlKnoppen.
  EXPECT_EQ(FrmMain->PnlOrderlyn->pos(), QPoint(FrmMain->PnlKnoppen->x(), FrmMain->PnlKnoppen->geometry().bottom() + 1));
  EXPECT_EQ(Dm->TOrders.FieldByName("NUMMER").AsInteger(), order);
  EXPECT_EQ(FrmMain->DBGrid1->CellText(0, 2), "Koffie");
  EXPECT_EQ(FrmMain->DBGrid1->CellText(2, 2), "Cola");
  // The stored 123,45 is shown, not the sum of the lines, 6,75 + 2,00 + 3,00 = 11,75.
  EXPECT_TRUE(FrmMain->TotaalText->text().contains("123,45")) << FrmMain->TotaalText->text().toStdString();
  EXPECT_EQ(FrmMain->Label2->text(), "21%    12%    ");
  // These match the VAT contained in the prices: at 21%, (6,75 + 3,00) × 21 / 121 = 1,69, and at
  // 12%, 2,00 × 12 / 112 = 0,21.
  EXPECT_EQ(FrmMain->Label3->text(), "1,69   0,21   ");
  // The first main group and its first sub group.
  EXPECT_EQ(PanelTexts(*FrmMain->DBCtrlGrid2).front(), "Koffie");
  EXPECT_EQ(PanelTexts(*FrmMain->DBCtrlGrid1), (Texts{"Koffie", "Espresso", "Deca"}));
  EXPECT_TRUE(till.errors.empty());
}

TEST(SalesNavigation, ZoneAndOpenOrderGridsShowWholeRowsOfAtLeastOne) {
  struct Case {
    int zones, orders, zoneRows, orderRows;
  };
  // RowsFor rounds down to at least one: zones 1/2 and orders 0/3 both give 0, raised to 1; then
  // 5/2 = 2 and 5/3 = 1; 2/2 = 1 and 6/3 = 2; 3/2 = 1 and 12/3 = 4.
  for (const Case& c : {Case{1, 0, 1, 1}, Case{5, 5, 2, 1}, Case{2, 6, 1, 2}, Case{3, 12, 1, 4}}) {
    SCOPED_TRACE(std::to_string(c.zones) + " zones, " + std::to_string(c.orders) + " orders");
    TillDirectory directory(false);
    StartedTill till(directory);
    Dm->Tverkopers.Append();
    Dm->Tverkopers.FieldByName("Nummer").SetAsInteger(1);
    Dm->Tverkopers.FieldByName("Naam").SetAsString("Jan");
    Dm->Tverkopers.Post();
    for (int zone = 1; zone <= c.zones; ++zone) {
      Dm->TZone.Append();
      Dm->TZone.FieldByName("NAAM").SetAsString("Zone " + std::to_string(zone));
      Dm->TZone.Post();
    }
    for (int order = 1; order <= c.orders; ++order) AddOrder("Tafel " + std::to_string(order), 1);
    // The grids' panels start at the first waiter and zone.
    Dm->Tverkopers.First();
    Dm->TZone.First();

    Tap(*FrmMain->DBCtrlGrid4, 0);
    ui::TRecordGrid& zones = *FrmMain->DBCtrlGrid6;
    // DBCtrlGrid4Click sets this as RowsFor(zones, 2).
    EXPECT_EQ(zones.RowCount(), c.zoneRows);
    // Zones beyond the panels are reached by scrolling.
    EXPECT_EQ(PanelTexts(zones).size(), static_cast<size_t>(std::min(c.zones, zones.PanelCount())));
    EXPECT_EQ(zones.ScrollBar()->isVisible(), c.zones > zones.PanelCount());

    Tap(zones, 0);
    ui::TRecordGrid& orders = *FrmMain->DBCtrlGrid5;
    // DBCtrlGrid6Click sets this as RowsFor(orders, 3), even when there are no orders at all.
    EXPECT_EQ(orders.RowCount(), c.orderRows);
    EXPECT_EQ(PanelTexts(orders).size(), static_cast<size_t>(std::min(c.orders, orders.PanelCount())));
    EXPECT_TRUE(till.errors.empty());
  }
}

TEST_F(OpenedOrder, GroupTapsColourTheArticlesByPanelPosition) {
  ASSERT_EQ(Shown(), kOrderState);
  struct Case {
    ui::TRecordGrid* grid;
    int panel;
    QColor color;
    Texts articles;
  };
  // Each colour is the one at the panel's position in ColourByGroupPanel's list of six, for either
  // group grid; most are written as RGB, so screen_colors.h is checked too. Sub-group taps pick
  // within the main group tapped last, so the order of the cases matters.
  const Case cases[] = {
      {FrmMain->DBCtrlGrid3, 4, kDesktop, {"Kaasblokjes", "Kaaskroket"}},
      {FrmMain->DBCtrlGrid3, 5, QColor(0x00, 0xFF, 0x00), {"Soep", "Tomatensoep"}},
      {FrmMain->DBCtrlGrid2, 1, QColor(0xA6, 0xCA, 0xF0), {"Spaghetti", "Lasagne"}},
      {FrmMain->DBCtrlGrid2, 3, QColor(0xFF, 0xFB, 0xF0), {"Mosselen", "Vispannetje"}},
      {FrmMain->DBCtrlGrid3, 0, QColor(0x00, 0xFF, 0xFF), {"Koffie", "Espresso", "Deca"}},
      {FrmMain->DBCtrlGrid2, 2, QColor(0xC0, 0xDC, 0xC0), {"Thee", "Verse munt"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("panel " + std::to_string(c.panel));
    // A main-group tap reopens the sub groups before the articles, and a sub-group tap reopens
    // only the articles.
    Tap(*c.grid, c.panel);
    EXPECT_EQ(FrmMain->DBCtrlGrid1->Color(), c.color);
    EXPECT_EQ(c.grid->SelectedColor(), c.color);
    EXPECT_EQ(PanelTexts(*FrmMain->DBCtrlGrid1), c.articles);
  }
  EXPECT_TRUE(till.errors.empty());
}

TEST_F(OpenedOrder, MainGroupTapReturnsToTheFirstSubGroup) {
  Tap(*FrmMain->DBCtrlGrid2, 2);
  ASSERT_EQ(PanelTexts(*FrmMain->DBCtrlGrid1), (Texts{"Thee", "Verse munt"}));
  Tap(*FrmMain->DBCtrlGrid3, 1);
  // DBCtrlGrid3Click runs selgroep before Subgroep, so the reopened sub groups stand at panel 0
  // when Subgroep asks for position 0 + 1 = 1.
  EXPECT_EQ(FrmMain->DBCtrlGrid2->PanelIndex(), 0);
  EXPECT_EQ(PanelTexts(*FrmMain->DBCtrlGrid2).front(), "Cola");
  EXPECT_EQ(PanelTexts(*FrmMain->DBCtrlGrid1), (Texts{"Cola", "Cola zero"}));
}

TEST(SalesNavigation, OrderRemovedAfterTheListWasLoadedLeadsBackToTheWaiters) {
  TillDirectory directory;
  StartedTill till(directory);
  const int order = AddOrder("Terras 1", 2);
  Tap(*FrmMain->DBCtrlGrid4, 0);
  Tap(*FrmMain->DBCtrlGrid6, 1);
  ASSERT_EQ(PanelTexts(*FrmMain->DBCtrlGrid5), (Texts{"Terras 1"}));
  // Removes the order behind the list; QOrdersPerZone still shows it because it is not reopened.
  ASSERT_TRUE(Dm->TOrders.FindKey({db::Variant(order)}));
  Dm->TOrders.Delete();

  // ShowOrder runs before the failed FindKey; then BtnVerkoperClick shows the waiters and hides
  // everything ShowOrder showed except PnlArtikelen.
  Tap(*FrmMain->DBCtrlGrid5, 0);
  // The articles, shown on the way, lie under the waiters.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"PnlVerkopers", "PnlArtikelen"}));
  EXPECT_TRUE(till.errors.empty());
}

TEST(SalesNavigation, FailedSearchIsShownAndLeavesThePanelsAsReached) {
  TillDirectory directory;
  StartedTill till(directory);
  AddOrder("Tafel 4", 1);
  Tap(*FrmMain->DBCtrlGrid4, 0);
  Tap(*FrmMain->DBCtrlGrid6, 0);
  // With TOrders closed, the FindKey in DBCtrlGrid5Click fails after ShowOrder has already run.
  Dm->TOrders.Close();

  Tap(*FrmMain->DBCtrlGrid5, 0);
  // The failure reaches the error display once and undoes nothing, so the panels stay as ShowOrder
  // left them.
  EXPECT_EQ(till.errors.size(), 1u);
  EXPECT_EQ(Shown(), kOrderState);
}

TEST_F(OpenedOrder, F9ShowsTheOrderButtonsAndArticlesWhateverIsShown) {
  // F4 runs LeaveOrderClick, which, as the assertion shows, ends on the waiters.
  QTest::keyClick(FrmMain, Qt::Key_F4);
  ASSERT_EQ(Shown(), (std::vector<std::string>{"PnlVerkopers", "PnlArtikelen"}));
  // The key is sent to the waiter grid, not to the form; PnlKnoppen appearing shows that the F9
  // handling still runs.
  QTest::keyClick(FrmMain->DBCtrlGrid4, Qt::Key_F9);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"PnlVerkopers", "PnlArtikelen", "PnlKnoppen"}));
}

// Answers every yes/no question of the engine's prompts with `answer`, and keeps the questions.
class AnsweredQuestions : public dud::TDUDDatabasePrompts {
 public:
  explicit AnsweredQuestions(bool answer) : answer_(answer) {}
  // Records each question in the order asked and gives the same answer to all of them.
  bool Confirm(const std::string& question) override {
    asked.push_back(question);
    return answer_;
  }
  std::vector<std::string> asked;

 private:
  bool answer_;
};

class SettledOrder : public OpenedOrder {
 protected:
  // Settles the opened order with F10, answering the question with `answer`.
  void PressF10(bool answer) {
    // The one line the declined test still counts afterwards.
    AddLine("COLA", "1", 2.5);
    const auto prompts = std::make_shared<AnsweredQuestions>(answer);
    // Installed only around the key press, so later prompts are not answered by it.
    dud::SetDatabasePrompts(prompts);
    QTest::keyClick(FrmMain, Qt::Key_F10);
    dud::SetDatabasePrompts(nullptr);
    asked = prompts->asked;
    // Makes the settled order current again, whatever row F10 left TOrders on, so the tests read
    // its fields.
    ASSERT_TRUE(Dm->TOrders.FindKey({db::Variant(order)}));
  }
  std::vector<std::string> asked;
};

TEST_F(SettledOrder, F10ConfirmedMarksTheOrderPaidAndReturnsToTheWaiters) {
  PressF10(true);
  EXPECT_EQ(asked, (std::vector<std::string>{"Tafel Terras 2 betaald ?"}));
  EXPECT_TRUE(Dm->TOrders.FieldByName("BETAALD").AsBoolean());
  EXPECT_TRUE(Dm->TOrderlyn.IsEmpty());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"PnlVerkopers", "PnlArtikelen"}));
  EXPECT_TRUE(till.errors.empty());
}

TEST_F(SettledOrder, F10DeclinedChangesNothing) {
  PressF10(false);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_FALSE(Dm->TOrders.FieldByName("BETAALD").AsBoolean());
  // The line added by PressF10 is still there.
  EXPECT_EQ(Dm->TOrderlyn.RecordCount(), 1);
  EXPECT_EQ(Shown(), kOrderState);
  EXPECT_TRUE(till.errors.empty());
}

// "NIEUW" from a zone's open orders: the named order is created in that zone and opened.
TEST(SalesNavigation, NewOrderConfirmedOpensItInTheCurrentZone) {
  TillDirectory directory;
  StartedTill till{directory};
  Tap(*FrmMain->DBCtrlGrid4, 0);
  Tap(*FrmMain->DBCtrlGrid6, 1);
  // The ID of the zone just tapped, which the new order must carry.
  const int zone = Dm->TZone.FieldByName("ID").AsInteger();
  // While runner lives, each dialog shown is handled here: the order is named and BitBtn1 is
  // tapped, the confirming button, as the results below show.
  const auto runner = testing::OperateDialogs([](QDialog& shown) {
    auto& dialog = dynamic_cast<TFrmNieuwOrder&>(shown);
    dialog.Edit1->setText("Verjaardag");
    testing::Tap(dialog.BitBtn1);
  });
  // The button is used here, and F6 (BtnNieuwClick) in the next test.
  testing::Tap(FrmMain->BtnNieuw);
  EXPECT_EQ(Shown(), kOrderState);
  EXPECT_EQ(FrmMain->LblTafel->text(), "Verjaardag");
  EXPECT_EQ(Dm->TOrders.FieldByName("TAFEL").AsString(), "Verjaardag");
  EXPECT_EQ(Dm->TOrders.FieldByName("Zones").AsInteger(), zone);
  EXPECT_TRUE(Dm->TOrderlyn.IsEmpty());
  EXPECT_TRUE(till.errors.empty());
}

TEST(SalesNavigation, NewOrderCancelledLeavesTheScreenAndTheOrders) {
  TillDirectory directory;
  StartedTill till{directory};
  Tap(*FrmMain->DBCtrlGrid4, 0);
  Tap(*FrmMain->DBCtrlGrid6, 0);
  const std::vector<std::string> before = Shown();
  const int orders = Dm->TOrders.RecordCount();
  const auto runner = testing::OperateDialogs([](QDialog& shown) {
    testing::Tap(dynamic_cast<TFrmNieuwOrder&>(shown).BitBtn2);
  });
  QTest::keyClick(FrmMain, Qt::Key_F6);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(Dm->TOrders.RecordCount(), orders);
  EXPECT_TRUE(till.errors.empty());
}

}  // namespace
}  // namespace till
