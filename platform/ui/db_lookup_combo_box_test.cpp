#include "platform/ui/db_lookup_combo_box.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>

#include "platform/db/dataset_test_support.h"
#include "platform/db/field.h"

namespace ui {
namespace {

// Five articles "A".."E" listed by NAAM with ID as key; each closing of the list records the text.
class LookupComboBoxTest : public ::testing::Test {
 protected:
  LookupComboBoxTest() {
    db::testing::DeclareArticles(articles);
    articles.Open();
    box.SetListField("NAAM");
    box.SetKeyField("ID");
    box.SetListSource(&source);
    box.OnCloseUp = [this] { closings.push_back(box.Text()); };
    box.resize(200, 30);
    box.show();
  }
  std::vector<QString> Listed() const {
    std::vector<QString> texts;
    for (int i = 0; i < box.count(); ++i) texts.push_back(box.itemText(i));
    return texts;
  }
  void Pick(int row) {
    box.showPopup();
    QAbstractItemView& list = *box.view();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(row, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }));
    QCoreApplication::processEvents();
  }
  // Closes the list and lets the closing be reported.
  void Close() {
    box.hidePopup();
    QCoreApplication::processEvents();
  }

  db::TMemoryRowsDataSet articles;
  db::TDataSource source{&articles};
  TDBLookupComboBox box;
  std::vector<std::string> closings;
};

TEST_F(LookupComboBoxTest, ListsEveryRecordAndLeavesTheDataSetWhereItWas) {
  articles.SetRecNo(3);
  box.showPopup();
  EXPECT_EQ(Listed(), (std::vector<QString>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(articles.RecNo(), 3);
  EXPECT_EQ(box.Text(), "");
  EXPECT_TRUE(db::VarIsNull(box.KeyValue()));
  box.hidePopup();

  // The list is read anew at each opening.
  articles.AppendRow({6, std::string("F"), db::Currency{9}, 60});
  articles.Refresh();
  box.showPopup();
  EXPECT_EQ(Listed().size(), 6u);
  box.hidePopup();
  articles.Close();
  box.showPopup();
  EXPECT_TRUE(Listed().empty());
  box.hidePopup();
}

TEST_F(LookupComboBoxTest, EveryClosingIsReportedWithTheLastPick) {
  box.showPopup();
  Close();
  Pick(1);
  // Closing again without a pick keeps the row picked before.
  box.showPopup();
  Close();
  EXPECT_EQ(closings, (std::vector<std::string>{"", "B", "B"}));
  EXPECT_EQ(db::VarToInt64(box.KeyValue()), 2);

  // The picked row stays picked when the rows before it change.
  articles.Close();
  articles.Open();
  articles.First();
  articles.Delete();
  box.showPopup();
  EXPECT_EQ(box.currentText(), "B");
  box.hidePopup();
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// A line bound to the articles' list by a small-integer key: the box shows the article's name.
TEST_F(LookupComboBoxTest, BoundBoxShowsTheFieldsRowAndAPickWritesItsKey) {
  db::TMemoryRowsDataSet lines;
  lines.FieldDefs().Add("ARTIKEL", db::ftSmallint);
  lines.AppendRow({int16_t{3}});
  lines.AppendRow({db::Null{}});
  lines.Open();
  db::TDataSource lineSource(&lines);
  int dropDowns = 0;
  box.OnDropDown = [&] {
    ++dropDowns;
    EXPECT_EQ(box.count(), 0);  // the list is read after the hook
  };
  box.SetDataField("ARTIKEL");
  box.SetDataSource(&lineSource);
  EXPECT_EQ(box.Text(), "C");
  EXPECT_EQ(db::VarToInt64(box.KeyValue()), 3);
  lines.Next();
  EXPECT_EQ(box.Text(), "");

  Pick(1);
  EXPECT_EQ(dropDowns, 1);
  EXPECT_EQ(lines.State(), db::dsEdit);
  EXPECT_EQ(lines.FieldByName("ARTIKEL").AsInteger(), 2);
  EXPECT_EQ(articles.RecNo(), 2);  // the picked row is the list's current one
  EXPECT_EQ(box.Text(), "B");
  lines.First();
  EXPECT_EQ(box.Text(), "C");
  lines.Last();
  EXPECT_EQ(box.Text(), "B");
}

}  // namespace
}  // namespace ui
