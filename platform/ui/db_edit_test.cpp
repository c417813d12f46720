#include "platform/ui/db_edit.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/db/dataset_test_support.h"
#include "platform/db/field.h"

namespace ui {
namespace {

// Five articles; the edit shows NAAM and has the focus.
class DBEditTest : public ::testing::Test {
 protected:
  DBEditTest() {
    db::testing::DeclareArticles(articles);
    articles.Open();
    edit.SetDataField("NAAM");
    edit.SetDataSource(&source);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
  }
  std::string Name() const { return articles.FieldByName("NAAM").AsString(); }

  db::TMemoryRowsDataSet articles;
  db::TDataSource source{&articles};
  TDBEdit edit;
};

TEST_F(DBEditTest, TypingEditsTheRecordWhichMovingPosts) {
  EXPECT_EQ(edit.text(), "A");
  articles.SetRecNo(3);
  EXPECT_EQ(edit.text(), "C");
  EXPECT_EQ(edit.maxLength(), 20);
  QTest::keyClick(&edit, Qt::Key_End);
  QTest::keyClicks(&edit, "ola");
  EXPECT_EQ(articles.State(), db::dsEdit);
  EXPECT_EQ(edit.text(), "Cola");
  articles.Next();
  EXPECT_EQ(articles.State(), db::dsBrowse);
  EXPECT_EQ(edit.text(), "D");
  articles.Prior();
  EXPECT_EQ(Name(), "Cola");

  // Escape drops the change; the record stays in edit state until it is cancelled or left.
  QTest::keyClicks(&edit, "x");
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_EQ(edit.text(), "Cola");
  articles.Cancel();
  EXPECT_EQ(Name(), "Cola");
}

TEST_F(DBEditTest, KeyHookReplacesOrDropsCharacters) {
  edit.OnKeyPress = [](QChar& key) {
    if (key == 'x') key = QChar();
    if (key.isLower()) key = key.toUpper();
  };
  edit.selectAll();
  QTest::keyClicks(&edit, "axb");
  EXPECT_EQ(edit.text(), "AB");
  articles.Post();
  EXPECT_EQ(Name(), "AB");
}

TEST_F(DBEditTest, ReadOnlyAndUnboundEditsChangeNothing) {
  edit.SetReadOnly(true);
  QTest::keyClicks(&edit, "q");
  EXPECT_EQ(articles.State(), db::dsBrowse);
  EXPECT_EQ(edit.text(), "A");

  // A number field shows its display text; an edit without a field shows nothing and edits nothing.
  TDBEdit stock;
  stock.SetDataField("VOORRAAD");
  stock.SetDataSource(&source);
  EXPECT_EQ(stock.text(), "10");
  TDBEdit unbound;
  unbound.SetDataSource(&source);
  EXPECT_EQ(unbound.text(), "");
  QTest::keyClicks(&unbound, "z");
  EXPECT_EQ(articles.State(), db::dsBrowse);
}

}  // namespace
}  // namespace ui
