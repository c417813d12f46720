#include "platform/ui/db_grid.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/db/dataset_test_support.h"
#include "platform/db/field.h"

namespace ui {
namespace {

// Five articles in a grid with room for three rows under the titles.
class DBGridTest : public ::testing::Test {
 protected:
  DBGridTest() {
    db::testing::DeclareArticles(articles);
    articles.Open();
    grid.AddColumn({"naam", "NAAM", 80});
    grid.AddColumn({"prijs", "PRIJS", 60});
    grid.resize(300, 4 * grid.RowHeight() + 2);
    grid.SetDataSource(&source);
  }
  std::vector<QString> Names() const {
    std::vector<QString> names;
    for (int row = 0; row < grid.VisibleRowCount(); ++row) names.push_back(grid.CellText(row, 0));
    return names;
  }

  db::TMemoryRowsDataSet articles;
  db::TDataSource source{&articles};
  TDBGrid grid;
};

TEST_F(DBGridTest, ShowsARowPerRecordAndScrollsToTheCurrentOne) {
  ASSERT_EQ(grid.VisibleRowCount(), 3);
  EXPECT_EQ(Names(), (std::vector<QString>{"A", "B", "C"}));
  articles.Next();
  EXPECT_EQ(grid.CellText(1, 1).toStdString(), articles.FieldByName("PRIJS").DisplayText());
  EXPECT_EQ(grid.SelectedRow(), 1);
  EXPECT_TRUE(grid.ScrollBar()->isVisibleTo(&grid));
  articles.Last();
  EXPECT_EQ(Names(), (std::vector<QString>{"C", "D", "E"}));
  EXPECT_EQ(grid.SelectedRow(), 2);
  grid.ScrollBar()->setValue(0);
  EXPECT_EQ(articles.RecNo(), 1);
  EXPECT_EQ(grid.SelectedRow(), 0);

  articles.Edit();
  articles.FieldByName("NAAM").SetAsString("Koffie");
  articles.Post();
  EXPECT_EQ(grid.CellText(0, 0), "Koffie");
  articles.Close();
  EXPECT_EQ(Names(), (std::vector<QString>{"", "", ""}));
  EXPECT_FALSE(grid.ScrollBar()->isVisibleTo(&grid));
}

TEST_F(DBGridTest, TappingARowMakesItsRecordCurrent) {
  grid.show();
  const int rowHeight = grid.RowHeight();
  QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(10, 3 * rowHeight + rowHeight / 2));
  EXPECT_EQ(articles.FieldByName("NAAM").AsString(), "C");
  EXPECT_EQ(grid.SelectedRow(), 2);
  // The titles are no row.
  QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(10, rowHeight / 2));
  EXPECT_EQ(articles.RecNo(), 3);
}

}  // namespace
}  // namespace ui
