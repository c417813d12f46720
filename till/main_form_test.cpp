/*
 * Tests of the sales screen: its layout in the waiters state at start, F4 and the Obers button
 * bringing back the waiters, what happens when the screen becomes active again, the line-grid
 * buttons following the current order, and a start without a database. Each test builds a
 * TillDirectory and starts the till over it with StartedTill. It then reads the screen through
 * FrmMain and the data through Dm. The lines are shown through PnlOrderlyn, and the last test
 * starts from a directory built with both flags false.
 */
#include "till/main_form.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "platform/db/field.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/record_grid.h"
#include "till/testing/sales_screen_support.h"

namespace till {
namespace {

using testing::PanelTexts;
using testing::StartedTill;
using testing::TillDirectory;

// The test data has four waiters, so the grid gets four panels, which are listed in the grid's
// order.
TEST(SalesScreen, StartsWithOneRowPerWaiter) {
  TillDirectory directory;
  StartedTill till(directory);
  ASSERT_TRUE(till.active);
  EXPECT_TRUE(till.errors.empty());
  EXPECT_EQ(FrmMain->windowTitle(), "Zavroprogramma   ---   Quindel Soft   ---");

  ui::TRecordGrid& waiters = *FrmMain->DBCtrlGrid4;
  EXPECT_EQ(waiters.RowCount(), 4);
  EXPECT_EQ(PanelTexts(*FrmMain->DBCtrlGrid4), (std::vector<QString>{"Jan", "Els", "Pieter", "Sofie"}));
  // Each panel is a quarter of the grid's height by integer division. The grid has the waiters
  // panel's size and is 529 pixels tall, so each panel is 132 pixels.
  EXPECT_EQ(waiters.Panel(3)->height(), waiters.height() / 4);
  EXPECT_EQ(waiters.size(), FrmMain->PnlVerkopers->size());

  // Waiters state: only the top bar with "Obers" and the waiters.
  EXPECT_TRUE(FrmMain->PnlVerkopers->isVisible());
  EXPECT_EQ(FrmMain->PnlVerkopers->geometry(), QRect(8, 65, 577, 529));
  // The cast gives the initializer list a single element type, QWidget*, so that BtnNieuw can
  // stand beside the panels.
  for (QWidget* hidden : {FrmMain->PnlArtikelen, FrmMain->PnlCijfers, FrmMain->PnlKnoppen, FrmMain->PnlOrderlyn,
                          FrmMain->PnlZones, FrmMain->PnlOrdersPerVerkoper, FrmMain->PnlDisplay,
                          static_cast<QWidget*>(FrmMain->BtnNieuw)})
    EXPECT_FALSE(hidden->isVisible());
  EXPECT_TRUE(FrmMain->BtnVerkoper->isVisible());
  // PnlArtikelen shares the waiters panel's top at y 65. PnlKnoppen starts at x 577, which equals
  // the waiters panel's width.
  EXPECT_EQ(FrmMain->PnlArtikelen->y(), 65);
  EXPECT_EQ(FrmMain->PnlKnoppen->pos(), QPoint(577, 65));
  EXPECT_EQ(FrmMain->DBCtrlGrid1->Color(), QColor(0x00, 0xFF, 0xFF));
  EXPECT_EQ(FrmMain->pos(), QPoint(0, 0));
  // The window fills the available area of its screen from that area's top-left corner.
  EXPECT_EQ(FrmMain->size(), FrmMain->screen()->availableGeometry().size());
  EXPECT_EQ(FrmMain->PnlBoven->width(), FrmMain->centralWidget()->width());
}

TEST(SalesScreen, F4ReturnsToTheWaitersFromAnyPanel) {
  TillDirectory directory;
  StartedTill till(directory);
  ASSERT_TRUE(till.active);
  // Builds a state other than the waiters one by hand before F4 is sent.
  FrmMain->PnlVerkopers->hide();
  FrmMain->PnlZones->show();
  FrmMain->BtnNieuw->show();
  // The key reaches the window whichever control has the focus.
  QTest::keyClick(FrmMain->DBCtrlGrid4, Qt::Key_F4);
  EXPECT_TRUE(FrmMain->PnlVerkopers->isVisible());
  EXPECT_FALSE(FrmMain->PnlZones->isVisible());
  EXPECT_FALSE(FrmMain->BtnNieuw->isVisible());
  // The Obers button gives the same result as F4.
  FrmMain->PnlVerkopers->hide();
  QTest::mouseClick(FrmMain->BtnVerkoper, Qt::LeftButton);
  EXPECT_TRUE(FrmMain->PnlVerkopers->isVisible());
}

TEST(SalesScreen, BecomingActiveAgainLeadsToTheWaitersUnlessAModalDialogClosed) {
  TillDirectory directory;
  StartedTill till(directory);
  ASSERT_TRUE(till.active);
  // Hides the waiters panel, activates another window and then the sales screen again. It reports
  // whether the waiters panel came back.
  const auto activateAgainAfter = [](QWidget& other) {
    FrmMain->PnlVerkopers->hide();
    other.show();
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
    other.hide();
    FrmMain->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(FrmMain));
    return FrmMain->PnlVerkopers->isVisible();
  };
  // A modal dialog owned by the screen leaves the panel hidden. A plain top-level window brings it
  // back.
  QDialog dialog(FrmMain);
  dialog.setModal(true);
  EXPECT_FALSE(activateAgainAfter(dialog));
  QWidget preview;  // a window of the till that is not modal, like the receipt preview
  EXPECT_TRUE(activateAgainAfter(preview));
}

TEST(SalesScreen, LineGridAndItsButtonsFollowTheCurrentOrder) {
  TillDirectory directory;
  StartedTill till(directory);
  // One order with three lines: the second line is Cola and the others are Koffie.
  Dm->TOrders.Append();
  Dm->TOrders.FieldByName("TAFEL").SetAsString("Tafel 3");
  Dm->TOrders.Post();
  for (int line = 1; line <= 3; ++line) {
    Dm->TOrderlyn.Append();
    Dm->TOrderlyn.FieldByName("LIJNNUMMER").SetAsInteger(line);
    Dm->TOrderlyn.FieldByName("ARTIKEL").SetAsString(line == 2 ? "Cola" : "Koffie");
    Dm->TOrderlyn.Post();
  }
  FrmMain->PnlOrderlyn->show();
  EXPECT_EQ(FrmMain->DBGrid1->CellText(1, 2), "Cola");
  EXPECT_EQ(FrmMain->DBGrid1->CellText(0, 0), "");  // the order's table is not copied yet
  QTest::mouseClick(FrmMain->BitBtn4, Qt::LeftButton);
  EXPECT_EQ(Dm->TOrderlyn.FieldByName("LIJNNUMMER").AsInteger(), 1);
  QTest::mouseClick(FrmMain->BitBtn10, Qt::LeftButton);
  EXPECT_EQ(FrmMain->DisplayArtikel->text(), "Cola");
  QTest::mouseClick(FrmMain->BitBtn14, Qt::LeftButton);
  EXPECT_EQ(FrmMain->DBGrid1->SelectedRow(), 2);
  QTest::mouseClick(FrmMain->BitBtn9, Qt::LeftButton);
  EXPECT_EQ(Dm->TOrderlyn.FieldByName("LIJNNUMMER").AsInteger(), 2);
}

TEST(SalesScreen, WithoutADatabaseShowsOneErrorThenEmptyPanels) {
  // Both flags false: the start reports exactly one error, which names zavro.dud, and the waiters
  // grid keeps a single row with no text.
  TillDirectory directory(false, false);
  StartedTill till(directory);
  ASSERT_TRUE(till.active);
  ASSERT_EQ(till.errors.size(), 1u);
  EXPECT_NE(till.errors[0].find("zavro.dud"), std::string::npos) << till.errors[0];
  EXPECT_TRUE(FrmMain->PnlVerkopers->isVisible());
  EXPECT_EQ(FrmMain->DBCtrlGrid4->RowCount(), 1);
  EXPECT_TRUE(PanelTexts(*FrmMain->DBCtrlGrid4).empty());
}

}  // namespace
}  // namespace till
