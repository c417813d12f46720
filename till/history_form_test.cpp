/*
 * Tests the history dialog on one order settled today: the list is empty for yesterday and has one
 * row for today, and the chosen row's duplicate is previewed. The fixture is TillProgramTest
 * unchanged.
 */
#include "till/history_form.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>

#include "platform/db/field.h"
#include "report/testing/recording_target.h"
#include "till/new_order.h"
#include "till/settlement.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

class HistoryScreen : public testing::TillProgramTest {};

// The day's settled orders are listed, and the chosen one's duplicate goes to the preview.
TEST_F(HistoryScreen, ListsTheDaysSettlementsAndPreviewsADuplicate) {
  CreateOrder(dm, "Tafel 9");
  const int number = dm.TOrders.FieldByName("NUMMER").AsInteger();
  SettleCurrentOrder(dm, [](const std::string&) { return true; });
  TFrmHistoriek screen(dm);
  // Yesterday has no settlements, so the list is empty and no order is chosen.
  screen.ShowDay(QDate::currentDate().addDays(-1));
  EXPECT_EQ(screen.Lijst->rowCount(), 0);
  EXPECT_EQ(screen.ChosenOrder(), 0);
  screen.ShowDay(QDate::currentDate());
  ASSERT_EQ(screen.Lijst->rowCount(), 1);
  EXPECT_EQ(screen.Lijst->item(0, 1)->text(), "Tafel 9");
  EXPECT_EQ(screen.ChosenOrder(), number);

  bool duplicate = false;
  // The receipt report's preview is replaced so that, instead of opening a window, it renders the
  // first page and checks it for "DUPLICAAT".
  FrmEtiket1->RepReport1.OnPreview = [&duplicate](rep::TRepReport& report) {
    rep::testing::TRecordingTarget target;
    report.CreateReport(target);
    duplicate = target.pages.front().HasText("DUPLICAAT");
  };
  testing::Tap(screen.BtnAfdrukvoorbeeld);
  EXPECT_TRUE(duplicate);
  // An empty error list shows that the guarded button handler reported nothing.
  EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace till
