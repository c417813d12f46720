/*
 * Tests the record grid against an in-memory dataset of five articles. It covers how the panels
 * divide the area, that a tap moves the dataset before OnClick runs, how failures in OnClick reach
 * the error display, how the scroll bar reaches records beyond the panels, and how the panels
 * follow edits, closing and detaching of the dataset.
 */
#include "platform/ui/record_grid.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <stdexcept>

#include "platform/db/dataset_test_support.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/ui/error_display.h"

namespace ui {
namespace {

// The first label holds the text of NAAM, the only field the fixture adds.
QString PanelText(const TRecordGrid& grid, int index) {
  return grid.Panel(index)->findChild<QLabel*>()->text();
}

QColor PanelColor(const TRecordGrid& grid, int index) {
  return grid.Panel(index)->palette().color(QPalette::Window);
}

// Five articles "A".."E" shown by NAAM in a grid of 400 x 300 pixels.
class RecordGridTest : public ::testing::Test {
 protected:
  RecordGridTest() {
    db::testing::DeclareArticles(articles);
    articles.Open();
    grid.resize(400, 300);
    grid.AddPanelField({"NAAM", QFont(), Qt::black, Qt::AlignCenter});
    grid.SetDataSource(&source);
  }
  // Only panels that show a record are read, so hidden panels after the last record are left out.
  std::vector<QString> ShownTexts() const {
    std::vector<QString> texts;
    for (int i = 0; i < grid.PanelCount(); ++i)
      if (grid.PanelShowsRecord(i)) texts.push_back(PanelText(grid, i));
    return texts;
  }

  // The members are destroyed in reverse order, so the grid detaches its link while the source and
  // the dataset still exist.
  db::TMemoryRowsDataSet articles;
  db::TDataSource source{&articles};
  TRecordGrid grid;
};

TEST_F(RecordGridTest, PanelsDivideTheAreaRowByRowOrColumnByColumn) {
  grid.SetColCount(2);
  grid.SetRowCount(3);
  // Six panels for five records: no scroll bar, the last panel empty.
  EXPECT_FALSE(grid.ScrollBar()->isVisibleTo(&grid));
  EXPECT_EQ(ShownTexts(), (std::vector<QString>{"A", "B", "C", "D", "E"}));
  EXPECT_FALSE(grid.PanelShowsRecord(5));
  // 400/2 = 200 wide and 300/3 = 100 high; panel 1 is column 1, row 0.
  EXPECT_EQ(grid.Panel(1)->geometry(), QRect(200, 0, 200, 100));
  EXPECT_EQ(grid.Panel(2)->geometry(), QRect(0, 100, 200, 100));
  grid.SetHorizontal(true);
  // Horizontal: panel 1 is column 1/3 = 0, row 1%3 = 1, so it moves below panel 0.
  EXPECT_EQ(grid.Panel(1)->geometry(), QRect(0, 100, 200, 100));
  EXPECT_EQ(grid.Panel(3)->geometry(), QRect(200, 0, 200, 100));

  grid.SetColCount(1);
  // A count of 0 is clamped to 1.
  grid.SetRowCount(0);
  EXPECT_EQ(grid.RowCount(), 1);
  grid.SetRowCount(TRecordGrid::kMaxCount + 1);
  EXPECT_EQ(grid.RowCount(), TRecordGrid::kMaxCount);
  // Five rows fill the height: one fifth each.
  grid.SetRowCount(5);
  // 300/5 = 60 pixels per row; row 4 starts at 240.
  EXPECT_EQ(grid.Panel(4)->geometry(), QRect(0, 240, 400, 60));
}

TEST_F(RecordGridTest, TapMakesThePanelsRecordCurrentBeforeTheHandlerRuns) {
  grid.SetColCount(2);
  grid.SetRowCount(3);
  grid.SetColor(Qt::cyan);
  grid.SetSelectedColor(Qt::yellow);
  grid.show();
  std::string seen;
  int panelIndex = -1;
  grid.OnClick = [&] {
    seen = articles.FieldByName("NAAM").AsString();
    panelIndex = grid.PanelIndex();
  };
  // In two columns, panel 3 is row 1, column 1, and shows the fourth record, D.
  QTest::mouseClick(grid.Panel(3), Qt::LeftButton);
  EXPECT_EQ(seen, "D");
  EXPECT_EQ(panelIndex, 3);
  EXPECT_EQ(PanelColor(grid, 3), QColor(Qt::yellow));
  EXPECT_EQ(PanelColor(grid, 0), QColor(Qt::cyan));
  // A tap on the text is a tap on the panel.
  QTest::mouseClick(grid.Panel(1)->findChild<QLabel*>(), Qt::LeftButton);
  EXPECT_EQ(seen, "B");
  // RecNo counts from 1, so B is record 2.
  EXPECT_EQ(articles.RecNo(), 2);
  // A handler may lay out its own grid anew while its panel is being tapped.
  grid.OnClick = [&] { grid.SetRowCount(5); };
  // Panel 4 shows E. The handler replaces the panels while this tap runs; the old panel is only
  // deleted later, so the tap finishes.
  QTest::mouseClick(grid.Panel(4), Qt::LeftButton);
  EXPECT_EQ(grid.PanelCount(), 10);
  EXPECT_EQ(articles.RecNo(), 5);
}

TEST_F(RecordGridTest, FailingTapHandlerGoesToTheErrorDisplay) {
  std::vector<std::string> shown;
  TErrorSinkScope sink([&](const std::string& message) { shown.push_back(message); });
  grid.SetRowCount(5);
  grid.show();
  grid.OnClick = [] { db::DatabaseError("Kan niet", "TArtikels"); };
  QTest::mouseClick(grid.Panel(2), Qt::LeftButton);
  grid.OnClick = [] { db::Abort(); };
  QTest::mouseClick(grid.Panel(1), Qt::LeftButton);
  // The database error reaches the sink once; the abort reaches nothing.
  EXPECT_EQ(shown, (std::vector<std::string>{"TArtikels: Kan niet"}));
  // The second tap moved to B before the handler aborted, and that move stays.
  EXPECT_EQ(articles.RecNo(), 2);
}

TEST_F(RecordGridTest, ScrollBarReachesTheRecordsBeyondThePanels) {
  grid.SetRowCount(2);
  ASSERT_TRUE(grid.ScrollBar()->isVisibleTo(&grid));
  EXPECT_EQ(grid.ScrollBar()->orientation(), Qt::Vertical);
  EXPECT_EQ(ShownTexts(), (std::vector<QString>{"A", "B"}));
  // Last makes E current; the window scrolls to D and E, so E is row 1, and the bar's value is
  // RecNo 5 - 1 = 4.
  articles.Last();
  EXPECT_EQ(ShownTexts(), (std::vector<QString>{"D", "E"}));
  EXPECT_EQ(grid.PanelIndex(), 1);
  EXPECT_EQ(grid.ScrollBar()->value(), 4);
  // The bar's move calls MoveBy(0 + 1 - 5) = -4, which makes record 1 current.
  grid.ScrollBar()->setValue(0);
  EXPECT_EQ(articles.RecNo(), 1);
  EXPECT_EQ(ShownTexts(), (std::vector<QString>{"A", "B"}));
  // The panels leave room for the bar.
  EXPECT_EQ(grid.Panel(0)->width(), 400 - grid.ScrollBar()->width());

  grid.SetHorizontal(true);
  EXPECT_EQ(grid.ScrollBar()->orientation(), Qt::Horizontal);
  // A horizontal bar takes its height from the bottom of the panels' area.
  EXPECT_EQ(grid.Panel(1)->geometry().bottom() + 1, 300 - grid.ScrollBar()->height());
  grid.SetRowCount(5);
  // Five panels for five records: the bar is no longer needed.
  EXPECT_FALSE(grid.ScrollBar()->isVisibleTo(&grid));
}

TEST_F(RecordGridTest, PanelsFollowChangesOfTheDataSet) {
  grid.SetRowCount(5);
  articles.SetRecNo(3);
  articles.Edit();
  articles.FieldByName("NAAM").SetAsString("Koffie");
  articles.Post();
  // Record 3 is shown by panel 2.
  EXPECT_EQ(PanelText(grid, 2), "Koffie");
  articles.Close();
  EXPECT_TRUE(ShownTexts().empty());
  articles.Open();
  EXPECT_EQ(ShownTexts().size(), 5u);
  // Without a dataset the link is inactive and every panel is hidden.
  source.SetDataSet(nullptr);
  EXPECT_TRUE(ShownTexts().empty());
}

}  // namespace
}  // namespace ui
