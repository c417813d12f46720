// Order entry on the sales screen, driven by taps and keys offscreen over the demo database: article
// taps adding and counting up lines, and the keypad changing the current line.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "platform/os/clock.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "till/keyboard_form.h"
#include "till/main_form.h"
#include "till/testing/recorded_messages.h"
#include "till/testing/sales_screen_support.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using testing::Button;
using testing::OpenedOrder;
using testing::Tap;

db::TField& Line(const char* field) { return Dm->TOrderlyn.FieldByName(field); }

// The demo's first articles, shown once the order is opened: "Koffie", "Espresso" (both 2.80) and
// "Deca" (2.90), VAT code "21" with the VAT in the price.
class OrderEntry : public OpenedOrder {
 protected:
  void TapArticle(int panel) { Tap(*FrmMain->DBCtrlGrid1, panel); }
  void TapKeys(const std::vector<QPushButton*>& keys) {
    for (QPushButton* key : keys) Tap(key);
  }
  void Press(Qt::Key key) { QTest::keyClick(FrmMain, key); }
  // "Wijzig lijn", the mode's key, the value typed on the keypad's buttons, then F9.
  void EnterOnKeypad(Qt::Key mode, const std::vector<QPushButton*>& keys) {
    Tap(FrmMain->BtnWijzigen);
    Press(mode);
    TapKeys(keys);
    Press(Qt::Key_F9);
  }
  // Appends a line with only a price and VAT code to the current order.
  void AddPricedLine(double price) {
    Dm->TOrderlyn.Append();
    Line("PRIJS").SetAsFloat(price);
    Line("BTW").SetAsString("21");
    Dm->TOrderlyn.Post();
  }
  std::vector<std::string> GridArticles() const {
    std::vector<std::string> articles;
    for (int row = 0; row < Dm->TOrderlyn.RecordCount(); ++row)
      articles.push_back(FrmMain->DBGrid1->CellText(row, 2).toStdString());
    return articles;
  }
  bool KeypadShown() const {
    return FrmMain->PnlCijfers->isVisible() && !FrmMain->PnlKnoppen->isVisible() &&
           !FrmMain->PnlArtikelen->isVisible();
  }
};

TEST_F(OrderEntry, ArticleTapsAddALineOrCountItsLineUp) {
  TapArticle(0);
  TapArticle(0);
  ASSERT_EQ(Dm->TOrderlyn.RecordCount(), 1);
  EXPECT_EQ(Line("AANTAL").AsFloat(), 2);
  EXPECT_EQ(Line("Ordernr").AsInteger(), order);
  EXPECT_EQ(Line("LIJNNUMMER").AsInteger(), 1);
  EXPECT_EQ(Line("ARTIKEL").AsString(), "Koffie");
  EXPECT_EQ(Line("TAFEL").AsString(), "Terras 2");
  EXPECT_EQ(Line("Verkoper").AsString(), "Els");
  EXPECT_EQ(Line("GROEP").AsInteger(), Dm->THoofdgroep.FieldByName("Id").AsInteger());
  EXPECT_EQ(Line("SUBGROEP").AsInteger(), Dm->QSubgroep.FieldByName("Id").AsInteger());
  EXPECT_EQ(Line("Doel").AsInteger(), 1);
  EXPECT_EQ(Line("BTW").AsString(), "21");
  EXPECT_EQ(Line("ZONES").AsInteger(), 2);
  const os::DateTimeParts now = os::CurrentDateTime();
  EXPECT_EQ(Line("Datum").AsDateTime(), *db::EncodeDate(now.year, now.month, now.day));
  EXPECT_DOUBLE_EQ(Line("PRIJS").AsFloat(), 2.80);
  EXPECT_DOUBLE_EQ(Line("NETTO").AsCurrency(), 2.80);
  EXPECT_DOUBLE_EQ(Line("LYNTOTAAL").AsCurrency(), 5.60);

  // A typed quantity counts up from where it stands.
  EnterOnKeypad(Qt::Key_F1, {FrmMain->BitBtn7});
  ASSERT_EQ(Line("AANTAL").AsFloat(), 5);
  TapArticle(0);
  EXPECT_EQ(Line("AANTAL").AsFloat(), 6);

  TapArticle(2);
  EXPECT_EQ(Dm->TOrderlyn.RecordCount(), 2);
  // The new line is current and shown; the order's totals and VAT split follow the lines.
  EXPECT_EQ(Line("LIJNNUMMER").AsInteger(), 2);
  EXPECT_EQ(FrmMain->DisplayArtikel->text(), "Deca");
  EXPECT_NEAR(Dm->TOrders.FieldByName("TOTAALINCL").AsCurrency(), 6 * 2.80 + 2.90, 1e-9);
  EXPECT_EQ(FrmMain->Label2->text(), "21%    ");
  EXPECT_EQ(FrmMain->Label3->text(), "3,42   ");  // 19.70 - 19.70 / 1.21
  EXPECT_TRUE(till.errors.empty());
}

TEST_F(OrderEntry, LinesAreListedByNumberUntilTheFirstArticleTapThenByArticle) {
  for (const char* article : {"Koffie", "Cola"}) {
    Dm->TOrderlyn.Append();
    Line("ARTIKEL").SetAsString(article);
    Dm->TOrderlyn.Post();
  }
  EXPECT_EQ(GridArticles(), (std::vector<std::string>{"Koffie", "Cola"}));
  TapArticle(1);
  EXPECT_EQ(GridArticles(), (std::vector<std::string>{"Cola", "Espresso", "Koffie"}));
  // The navigation buttons walk the lines in that order.
  Tap(FrmMain->BitBtn4);
  EXPECT_EQ(Line("ARTIKEL").AsString(), "Cola");
  Tap(FrmMain->BitBtn10);
  EXPECT_EQ(Line("ARTIKEL").AsString(), "Espresso");
  Tap(FrmMain->BitBtn14);
  EXPECT_EQ(Line("ARTIKEL").AsString(), "Koffie");
  Tap(FrmMain->BitBtn9);
  EXPECT_EQ(Line("ARTIKEL").AsString(), "Espresso");
}

TEST_F(OrderEntry, KeypadLayout) {
  struct Control {
    QWidget* widget;
    QString caption;
    QRect geometry;
  };
  const Control controls[] = {
      {FrmMain->EdDoel, "", QRect(170, 10, 152, 24)},
      {FrmMain->BtnToetsenbord, "TEKSTEN   F5", QRect(32, 40, 138, 38)},
      {FrmMain->BitBtn17, "wis", QRect(175, 40, 48, 36)},
      {FrmMain->BtnBevestig, "Uit F9", QRect(226, 41, 92, 34)},
      {FrmMain->BitBtn3, "7", QRect(32, 80, 50, 50)},
      {FrmMain->BitBtn13, "9", QRect(145, 80, 50, 50)},
      {FrmMain->BitBtn7, "5", QRect(88, 128, 50, 50)},
      {FrmMain->BitBtn1, "1", QRect(32, 177, 50, 50)},
      {FrmMain->BitBtn11, "3", QRect(145, 178, 50, 50)},
      {FrmMain->nul, "0", QRect(32, 227, 106, 44)},
      {FrmMain->punt, ".", QRect(144, 227, 50, 43)},
      {FrmMain->min, "", QRect(203, 80, 50, 48)},
      {FrmMain->Plus, "", QRect(204, 129, 50, 105)},
      {FrmMain->BitBtn5, "aantal", QRect(256, 80, 60, 50)},
      {FrmMain->BitBtn25, "korting", QRect(256, 168, 60, 50)}};
  for (const Control& control : controls) {
    SCOPED_TRACE(control.caption.toStdString());
    EXPECT_EQ(control.widget->geometry(), control.geometry);
    if (auto* button = qobject_cast<QPushButton*>(control.widget)) {
      EXPECT_EQ(button->text(), control.caption);
    }
  }
  EXPECT_EQ(FrmMain->PnlCijfers->size(), QSize(336, 273));
  EXPECT_EQ(FrmMain->LblDoel->text(), "aantal :");
  EXPECT_EQ(FrmMain->LblDoel->pos(), QPoint(109, 11));
  EXPECT_EQ(FrmMain->BtnBevestig->font().pixelSize(), 24);
  EXPECT_FALSE(FrmMain->min->icon().isNull());

  // "Wijzig lijn" puts the keypad where the order's buttons were, the value field focused.
  const QPoint buttons = FrmMain->PnlKnoppen->pos();
  Tap(FrmMain->BtnWijzigen);
  EXPECT_TRUE(KeypadShown());
  EXPECT_EQ(FrmMain->PnlCijfers->pos(), buttons);
  EXPECT_TRUE(FrmMain->EdDoel->hasFocus());
}

TEST_F(OrderEntry, KeypadButtonsAndTheKeyFilterBuildTheValue) {
  Tap(FrmMain->BtnWijzigen);
  QLineEdit& value = *FrmMain->EdDoel;
  TapKeys({FrmMain->BitBtn1, FrmMain->punt, FrmMain->BitBtn7});
  EXPECT_EQ(value.text(), "1,5");
  Tap(FrmMain->BitBtn17);
  EXPECT_EQ(value.text(), "");
  TapKeys({FrmMain->BitBtn1, FrmMain->BitBtn6, FrmMain->BitBtn11, FrmMain->BitBtn2, FrmMain->BitBtn7,
           FrmMain->BitBtn12, FrmMain->BitBtn3, FrmMain->BitBtn8, FrmMain->BitBtn13, FrmMain->nul});
  EXPECT_EQ(value.text(), "1234567890");

  struct Case {
    Qt::Key mode;
    QString typed, shown;
  };
  for (const Case& c : {Case{Qt::Key_F1, "1.5", "1,5"}, Case{Qt::Key_F1, "2a,b5x", "2,5"},
                        Case{Qt::Key_F2, "1 0%", "10"}, Case{Qt::Key_F1, "12\b3", "13"}}) {
    SCOPED_TRACE(c.typed.toStdString());
    Press(c.mode);
    EXPECT_EQ(value.text(), "");  // a mode key clears the value
    EXPECT_TRUE(value.hasFocus());
    QTest::keyClicks(&value, c.typed);
    EXPECT_EQ(value.text(), c.shown);
  }
  QTest::keyClick(&value, Qt::Key_Backspace);
  EXPECT_EQ(value.text(), "1");

  // Without a text from the keyboard the text mode stays, and then every character passes.
  const auto cancelled = testing::OperateDialogs([](QDialog& dialog) { dialog.reject(); });
  Press(Qt::Key_F5);
  Tap(FrmMain->BtnWijzigen);
  EXPECT_EQ(FrmMain->LblDoel->text(), "tekst :");
  QTest::keyClicks(&value, "Met ijs. 2%");
  EXPECT_EQ(value.text(), "Met ijs. 2%");
}

TEST_F(OrderEntry, ConfirmedValuesChangeTheCurrentLineAndReturnToQuantity) {
  TapArticle(0);
  EnterOnKeypad(Qt::Key_F1, {FrmMain->BitBtn1, FrmMain->punt, FrmMain->BitBtn7});
  EXPECT_EQ(Line("AANTAL").AsFloat(), 1.5);
  EXPECT_DOUBLE_EQ(Line("LYNTOTAAL").AsCurrency(), 4.20);
  EXPECT_FALSE(KeypadShown());
  EXPECT_EQ(FrmMain->LblDoel->text(), "aantal :");
  EXPECT_EQ(FrmMain->EdDoel->text(), "");

  EnterOnKeypad(Qt::Key_F2, {FrmMain->BitBtn3, FrmMain->BitBtn11});  // 73 %
  EXPECT_EQ(Line("LIJNKORTING").AsFloat(), 73);
  EXPECT_EQ(FrmMain->LblDoel->text(), "aantal :");
  EXPECT_NEAR(Dm->TOrders.FieldByName("TOTAALINCL").AsCurrency(), 1.5 * (2.80 - 0.73 * 2.80), 1e-9);

  // The mode and the value survive leaving the keypad for the waiters and coming back.
  Tap(FrmMain->BtnWijzigen);
  Press(Qt::Key_F2);
  Tap(FrmMain->BitBtn1);
  Press(Qt::Key_F4);
  Tap(*FrmMain->DBCtrlGrid4, 1);
  Tap(*FrmMain->DBCtrlGrid6, 1);
  Tap(*FrmMain->DBCtrlGrid5, 0);
  Tap(FrmMain->BtnWijzigen);
  EXPECT_EQ(FrmMain->EdDoel->text(), "1");
  EXPECT_EQ(FrmMain->LblDoel->text(), "korting :");
  // F9 with no value only leaves the keypad.
  Tap(FrmMain->BitBtn17);
  Press(Qt::Key_F9);
  EXPECT_FALSE(KeypadShown());
  EXPECT_EQ(FrmMain->LblDoel->text(), "korting :");
  EXPECT_EQ(Line("LIJNKORTING").AsFloat(), 73);
  EXPECT_TRUE(till.errors.empty());
}

TEST_F(OrderEntry, ValueThatIsNoNumberLeavesTheLineWithoutAMessage) {
  TapArticle(0);
  Tap(FrmMain->BtnWijzigen);
  Press(Qt::Key_F1);
  QTest::keyClicks(FrmMain->EdDoel, "1,2,3");
  Press(Qt::Key_F9);
  EXPECT_EQ(Line("AANTAL").AsFloat(), 1);
  EXPECT_EQ(Dm->TOrderlyn.State(), db::dsBrowse);
  EXPECT_FALSE(KeypadShown());
  EXPECT_EQ(FrmMain->EdDoel->text(), "");
  EXPECT_TRUE(till.errors.empty());
}

TEST_F(OrderEntry, LineTotalIsTheMoneyPriceLessTheDiscountTimesTheQuantity) {
  struct Case {
    double price;
    std::vector<QPushButton*> quantity, discount;
    double netto, total;
  };
  QPushButton* const one = FrmMain->BitBtn1;
  QPushButton* const zero = FrmMain->nul;
  const Case cases[] = {
      {2.50, {FrmMain->BitBtn11}, {one, zero}, 2.50, 6.75},
      {2.80, {FrmMain->BitBtn6}, {one, zero, zero}, 2.80, 0},
      {2.80, {one}, {FrmMain->BitBtn7, zero}, 2.80, 1.40},
      {2.123456, {FrmMain->BitBtn6}, {zero}, 2.1235, 4.247},
      {4.00, {zero, FrmMain->punt, FrmMain->BitBtn7}, {FrmMain->BitBtn7}, 4.00, 1.90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    AddPricedLine(c.price);
    EnterOnKeypad(Qt::Key_F1, c.quantity);
    EnterOnKeypad(Qt::Key_F2, c.discount);
    EXPECT_DOUBLE_EQ(Line("NETTO").AsCurrency(), c.netto);
    EXPECT_DOUBLE_EQ(Line("LYNTOTAAL").AsCurrency(), c.total);
    // The order holds this one line: its total including VAT is the line total.
    EXPECT_NEAR(Dm->TOrders.FieldByName("TOTAALINCL").AsCurrency(), c.total, 1e-12);
    Dm->TOrderlyn.Delete();
  }
  EXPECT_TRUE(till.errors.empty());
}

TEST_F(OrderEntry, KeyboardTextIsStoredInTheLineCutToItsFieldSize) {
  TapArticle(1);
  const QString text = QString("Zonder suiker, ") + QString(45, 'x');
  const auto typed = testing::OperateDialogs([&text](QDialog& shown) {
    auto& keyboard = dynamic_cast<TFrmKeyboard&>(shown);
    keyboard.Edit1->setText(text);
    Tap(keyboard.BitBtn1);
  });
  Tap(FrmMain->BtnWijzigen);
  Tap(FrmMain->BtnToetsenbord);
  EXPECT_EQ(Line("Omschrijving").AsString(), text.left(50).toStdString());
  EXPECT_EQ(Line("ARTIKEL").AsString(), "Espresso");
  EXPECT_EQ(FrmMain->LblDoel->text(), "aantal :");
  EXPECT_FALSE(KeypadShown());
  EXPECT_TRUE(till.errors.empty());
}

// Editing an order without lines starts a new one: the value makes a line of its own.
TEST_F(OrderEntry, QuantityOnAnOrderWithoutLinesMakesALineOfItsOwn) {
  EnterOnKeypad(Qt::Key_F1, {FrmMain->BitBtn7});
  ASSERT_EQ(Dm->TOrderlyn.RecordCount(), 1);
  EXPECT_EQ(Line("AANTAL").AsFloat(), 5);
  EXPECT_TRUE(Line("ARTIKEL").IsNull());
  EXPECT_EQ(Line("LYNTOTAAL").AsCurrency(), 0);
  EXPECT_EQ(Line("Ordernr").AsInteger(), order);
}

// F5 works on any screen; on a till without orders the text has no line to go to.
TEST(OrderEntryWithoutOrders, KeyboardTextWritesNoLineOfNoOrder) {
  testing::TillDirectory directory;
  testing::StartedTill till(directory);
  ASSERT_TRUE(Dm->TOrders.IsEmpty());
  const auto typed = testing::OperateDialogs([](QDialog& shown) {
    auto& keyboard = dynamic_cast<TFrmKeyboard&>(shown);
    keyboard.Edit1->setText("Zonder ijs");
    Tap(keyboard.BitBtn1);
  });
  QTest::keyClick(FrmMain, Qt::Key_F5);
  EXPECT_EQ(FrmMain->LblDoel->text(), "aantal :");
  dud::TDUDTable stored;
  stored.SetDatabaseName("zavro");
  stored.SetTableName("Orderlyn");
  stored.Open();
  EXPECT_EQ(stored.RecordCount(), 0);
  EXPECT_TRUE(till.errors.empty());
}

// A quantity of 0 or a discount above 100 % is refused with a message; the line keeps its values
// and the keypad is left as after any value.
TEST_F(OrderEntry, KeypadRefusesAQuantityOfZeroAndADiscountAboveAHundred) {
  testing::RecordedMessages messages;
  TapArticle(0);
  struct Case {
    Qt::Key mode;
    QString typed;
    std::string message;
  };
  const std::string zero = "Een aantal van 0 kan niet: tik een ander aantal in";
  const std::string above = "Een korting kan niet meer dan 100 % zijn";
  for (const Case& c : {Case{Qt::Key_F1, "0", zero}, Case{Qt::Key_F1, "0,00", zero},
                        Case{Qt::Key_F2, "100,5", above}, Case{Qt::Key_F2, "250", above}}) {
    SCOPED_TRACE(c.typed.toStdString());
    messages.shown.clear();
    Tap(FrmMain->BtnWijzigen);
    Press(c.mode);
    QTest::keyClicks(FrmMain->EdDoel, c.typed);
    Press(Qt::Key_F9);
    EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
    EXPECT_EQ(Line("AANTAL").AsFloat(), 1);
    EXPECT_EQ(Line("LIJNKORTING").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(Line("LYNTOTAAL").AsCurrency(), 2.80);
    EXPECT_FALSE(KeypadShown());
    EXPECT_EQ(FrmMain->LblDoel->text(), "aantal :");
    EXPECT_EQ(FrmMain->EdDoel->text(), "");
  }
  // The whole price off is a discount still.
  EnterOnKeypad(Qt::Key_F2, {FrmMain->BitBtn1, FrmMain->nul, FrmMain->nul});
  EXPECT_EQ(Line("LIJNKORTING").AsFloat(), 100);
  EXPECT_TRUE(till.errors.empty());
}

// A step is one transaction: whether its line or the order's totals cannot be stored, nothing of
// it is stored, the screen shows the line and the order as they are stored, and the failure is
// shown rather than passed over.
TEST_F(OrderEntry, AStepThatCannotBeStoredWholeStoresNothingAndIsShown) {
  TapArticle(0);
  for (dud::TDUDTable* failing : {&Dm->TOrderlyn, &Dm->TOrders}) {
    SCOPED_TRACE(failing->Name());
    till.errors.clear();
    failing->BeforePost = [](db::TDataSet&) { throw db::EDatabaseError("Schijf vol"); };
    TapArticle(0);
    TapArticle(1);
    EnterOnKeypad(Qt::Key_F1, {FrmMain->BitBtn13});
    failing->BeforePost = nullptr;
    EXPECT_EQ(till.errors, (std::vector<std::string>{"Schijf vol", "Schijf vol", "Schijf vol"}));
    dud::TDUDTable stored;
    stored.SetDatabaseName("zavro");
    stored.SetTableName("Orderlyn");
    stored.Open();
    ASSERT_EQ(stored.RecordCount(), 1);
    EXPECT_EQ(stored.FieldByName("AANTAL").AsFloat(), 1);
    EXPECT_EQ(Dm->TOrderlyn.State(), db::dsBrowse);
    EXPECT_EQ(Dm->TOrders.State(), db::dsBrowse);
    EXPECT_FALSE(Dm->TOrderlyn.ControlsDisabled());
    EXPECT_FALSE(Dm->DUDDatabase1.InTransaction());
    ASSERT_EQ(Dm->TOrderlyn.RecordCount(), 1);
    EXPECT_EQ(Line("AANTAL").AsFloat(), 1);
    EXPECT_DOUBLE_EQ(Line("LYNTOTAAL").AsCurrency(), 2.80);
    EXPECT_DOUBLE_EQ(Dm->TOrders.FieldByName("TOTAALINCL").AsCurrency(), 2.80);
    EXPECT_EQ(FrmMain->Label3->text(), "0,49   ");  // the split of the stored line: 2.80 - 2.80 / 1.21
    EXPECT_FALSE(KeypadShown());
    EXPECT_EQ(FrmMain->LblDoel->text(), "aantal :");
  }
  // Once the cause is gone, the next tap is stored whole.
  TapArticle(0);
  EXPECT_EQ(Line("AANTAL").AsFloat(), 2);
  EXPECT_DOUBLE_EQ(Dm->TOrders.FieldByName("TOTAALINCL").AsCurrency(), 5.60);
}

// A first line that fails leaves the order without lines: no empty line is started in its place.
TEST_F(OrderEntry, FailedFirstLineLeavesTheOrderWithoutLines) {
  bool failed = false;
  Dm->TOrderlyn.BeforePost = [&failed](db::TDataSet&) {
    if (!std::exchange(failed, true)) throw db::EDatabaseError("Schijf vol");
  };
  TapArticle(0);
  EXPECT_EQ(till.errors, (std::vector<std::string>{"Schijf vol"}));
  EXPECT_TRUE(Dm->TOrderlyn.IsEmpty());
  EXPECT_DOUBLE_EQ(Dm->TOrders.FieldByName("TOTAALINCL").AsCurrency(), 0);
}

}  // namespace
}  // namespace till
