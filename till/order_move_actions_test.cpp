// The sales screen's buttons for a table's bill, driven as a waiter drives them: taps on the touch
// lists, keypads and payment buttons of the dialogs they open.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/field.h"
#include "platform/ui/record_grid.h"
#include "report/testing/recording_target.h"
#include "till/data/data_module.h"
#include "till/data/own_tables.h"
#include "till/data/payments.h"
#include "till/line_choice_form.h"
#include "till/merge_form.h"
#include "till/new_order_form.h"
#include "till/payment_form.h"
#include "till/testing/recorded_messages.h"
#include "till/testing/sales_screen_support.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using testing::Button;

// The opened order "Terras 2" with three taps on its first article and one on its second; every
// question answered yes; the receipts that would be previewed kept as the texts they print.
class BillActions : public testing::OpenedOrder {
 protected:
  BillActions() {
    for (int tap = 0; tap < 3; ++tap) testing::Tap(*FrmMain->DBCtrlGrid1, 0);
    threeOf = Dm->QSub2.FieldByName("Nummer").AsString();
    testing::Tap(*FrmMain->DBCtrlGrid1, 1);
    messages.answer = true;
    FrmEtiket1->RepReport1.OnPreview = [this](rep::TRepReport& report) {
      rep::testing::TRecordingTarget target;
      report.CreateReport(target);
      std::vector<std::string>& texts = receipts.emplace_back();
      for (const auto& page : target.pages)
        for (const auto& text : page.texts) texts.push_back(text.text);
    };
  }
  ~BillActions() override { FrmEtiket1->RepReport1.OnPreview = nullptr; }

  // Works each dialog that opens with the handler of its kind.
  template <typename... Handlers>
  ui::TModalRunnerScope Operate(Handlers... handlers) {
    return testing::OperateDialogs([=](QDialog& shown) { (TryHandler(shown, handlers), ...); });
  }
  template <typename Dialog>
  static void TryHandler(QDialog& shown, const std::function<void(Dialog&)>& handler) {
    if (auto* dialog = dynamic_cast<Dialog*>(&shown)) handler(*dialog);
  }
  static void TapRow(QListWidget& list, int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
  }
  static void Type(QWidget& dialog, const QString& keys) {
    for (QChar key : keys) testing::Tap(Button(dialog, key));
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  int Lines() const { return Dm->TOrderlyn.RecordCount(); }

  testing::RecordedMessages messages;
  std::string threeOf;  // the article of the line of 3
  std::vector<std::vector<std::string>> receipts;
};

// One of the three of the first article is split off and paid at once: 1,00 by card, the rest in
// cash from a 20 note. The rest of the bill stays open; the receipt shows how it was paid.
TEST_F(BillActions, PartOfALineIsSplitOffAndPaidByCardAndCash) {
  AddStandardPaymentMethods(*Dm);
  int64_t due = 0;
  const auto runner = Operate(
      std::function<void(TFrmLijnkeuze&)>([this](TFrmLijnkeuze& dialog) {
        EXPECT_FALSE(dialog.BtnGelijk->isHidden());
        const QString three = "3 x " + QString::fromStdString(threeOf) + "   ";
        int row = 0;
        while (row < dialog.LstLijnen->count() && !dialog.LstLijnen->item(row)->text().startsWith(three))
          ++row;
        ASSERT_LT(row, dialog.LstLijnen->count());
        TapRow(*dialog.LstLijnen, row);
        Type(dialog, "1");
        testing::Tap(dialog.BtnDeel);
        EXPECT_TRUE(dialog.LstLijnen->item(row)->text().startsWith("1 van " + three));
        testing::Tap(dialog.BtnOK);
      }),
      std::function<void(TFrmBetalen&)>([&due](TFrmBetalen& dialog) {
        due = dialog.Bill().Due();
        EXPECT_FALSE(dialog.BtnOK->isEnabled());
        Type(dialog, "1");
        testing::Tap(Button(dialog, "Kaart"));
        Type(dialog, "20");
        testing::Tap(Button(dialog, "Contant"));
        EXPECT_EQ(dialog.LblTerug->text().toStdString(), "Terug: " + CentsText(2000 - (due - 100)));
        testing::Tap(dialog.BtnOK);
      }));
  const int order = Dm->TOrders.FieldByName("NUMMER").AsInteger();
  testing::Tap(FrmMain->BtnSplits);
  EXPECT_TRUE(till.errors.empty()) << till.errors.front();
  EXPECT_EQ(messages.asked, (std::vector<std::string>{"Tafel Terras 2 betaald ?", "Bon afdrukken ?"}));
  ASSERT_GT(due, 100);
  ASSERT_TRUE(Dm->TOrders.Locate("NUMMER", {db::Variant(int32_t{order + 1})}, {}));
  EXPECT_TRUE(Dm->TOrders.FieldByName("BETAALD").AsBoolean());
  EXPECT_EQ(StoredPayments(*Dm, order + 1),
            (std::vector<TPayment>{{0, "Kaart", 100, 100, 0},
                                   {0, "Contant", due - 100, 2000, 2000 - (due - 100)}}));
  ASSERT_EQ(receipts.size(), 1u);
  for (const std::string& text :
       {std::string("Kaart"), std::string("Contant"), std::string("Terug"), threeOf})
    EXPECT_TRUE(Has(receipts[0], text)) << text;
  EXPECT_FALSE(Has(receipts[0], "DUPLICAAT"));
  ASSERT_TRUE(Dm->TOrders.Locate("NUMMER", {db::Variant(int32_t{order})}, {}));
  EXPECT_FALSE(Dm->TOrders.FieldByName("BETAALD").AsBoolean());
  EXPECT_EQ(Lines(), 2);
  ASSERT_TRUE(Dm->TOrderlyn.Locate("ARTIKEL", {db::Variant(threeOf)}, {}));
  EXPECT_EQ(Dm->TOrderlyn.FieldByName("AANTAL").AsFloat(), 2);
}

// In three equal shares without ways to pay: one question, three receipts whose shares add up.
TEST_F(BillActions, TheBillIsPaidInEqualShares) {
  const auto runner = Operate(std::function<void(TFrmLijnkeuze&)>([](TFrmLijnkeuze& dialog) {
    Type(dialog, "3");
    testing::Tap(dialog.BtnGelijk);
  }));
  const int64_t bill = Cents(Dm->TOrders.FieldByName("TOTAALINCL").AsCurrency());
  testing::Tap(FrmMain->BtnSplits);
  EXPECT_TRUE(till.errors.empty()) << till.errors.front();
  EXPECT_EQ(messages.asked, (std::vector<std::string>{"Tafel Terras 2 betaald ?"}));
  EXPECT_TRUE(Dm->TOrderlyn.IsEmpty());
  ASSERT_EQ(receipts.size(), 3u);
  const std::vector<int64_t> shares = EqualShares(bill, 3);
  for (int share = 0; share < 3; ++share) {
    SCOPED_TRACE(share);
    EXPECT_TRUE(Has(receipts[share], "Deel " + std::to_string(share + 1) + " van 3"));
    EXPECT_TRUE(Has(receipts[share], CentsText(shares[static_cast<size_t>(share)])));
  }
}

// The merge form lists the zone's open orders; the current one is refused, another joins it.
TEST_F(BillActions, AnotherOpenOrderOfTheZoneJoinsThroughTheMergeForm) {
  const int order = Dm->TOrders.FieldByName("NUMMER").AsInteger();
  const int other = testing::AddOrder("Terras 5", 2);
  Dm->TOrderlyn.Append();
  Dm->TOrderlyn.FieldByName("ARTIKEL").SetAsString("BIER");
  Dm->TOrderlyn.Post();
  ASSERT_TRUE(Dm->TOrders.Locate("NUMMER", {db::Variant(int32_t{order})}, {}));
  const auto runner = Operate(std::function<void(TFrmSamenvoegen&)>([](TFrmSamenvoegen& form) {
    EXPECT_EQ(FrmSamenvoegen, &form);
    EXPECT_EQ(testing::PanelTexts(*form.DBCtrlGrid1), (std::vector<QString>{"Terras 2", "Terras 5"}));
    testing::Tap(*form.DBCtrlGrid1, 0);
    EXPECT_TRUE(form.isVisible()) << "the current order cannot join itself";
    testing::Tap(*form.DBCtrlGrid1, 1);
  }));
  testing::Tap(FrmMain->BtnSamenvoegen);
  EXPECT_TRUE(till.errors.empty()) << till.errors.front();
  EXPECT_EQ(messages.shown, (std::vector<std::string>{"Tik een andere tafel aan dan Terras 2"}));
  EXPECT_EQ(messages.asked, (std::vector<std::string>{"Tafel Terras 5 bij tafel Terras 2 voegen ?"}));
  EXPECT_EQ(Dm->TOrders.FieldByName("NUMMER").AsInteger(), order);
  EXPECT_EQ(FrmMain->LblTafel->text(), "Terras 2");
  EXPECT_EQ(Lines(), 3);
  EXPECT_FALSE(Dm->TOrders.Locate("NUMMER", {db::Variant(int32_t{other})}, {}));
}

// No line chosen: the whole order moves to the table named on the new-order dialog.
TEST_F(BillActions, TheWholeOrderMovesToAnotherTable) {
  const int order = Dm->TOrders.FieldByName("NUMMER").AsInteger();
  const auto runner = Operate(std::function<void(TFrmLijnkeuze&)>([](TFrmLijnkeuze& dialog) {
                                EXPECT_TRUE(dialog.BtnGelijk->isHidden());
                                testing::Tap(dialog.BtnOK);
                              }),
                              std::function<void(TFrmNieuwOrder&)>([](TFrmNieuwOrder& dialog) {
                                dialog.Edit1->setText("Terras 7");
                                testing::Tap(dialog.BitBtn1);
                              }));
  testing::Tap(FrmMain->BtnVerplaats);
  EXPECT_TRUE(till.errors.empty()) << till.errors.front();
  EXPECT_EQ(Dm->TOrders.FieldByName("NUMMER").AsInteger(), order);
  EXPECT_EQ(Dm->TOrders.FieldByName("TAFEL").AsString(), "Terras 7");
  EXPECT_EQ(FrmMain->LblTafel->text(), "Terras 7");
  EXPECT_EQ(FrmMain->LblZone->text(), "Zone Terras");
  EXPECT_EQ(Lines(), 2);
  EXPECT_EQ(Dm->TOrderlyn.FieldByName("TAFEL").AsString(), "Terras 7");
}

}  // namespace
}  // namespace till
