/*
 * Drives a navigator over five in-memory articles with real mouse clicks: moving through the
 * records while checking which buttons are enabled at the ends and during an edit, insert and
 * post; deleting through a replaced ConfirmDelete; and laying out a chosen subset of buttons.
 */
#include "platform/ui/db_navigator.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "platform/db/dataset_test_support.h"
#include "platform/db/field.h"

namespace ui {
namespace {

// Five articles behind a navigator with every button; each delete question is recorded and
// answered with `answer`.
class DBNavigatorTest : public ::testing::Test {
 protected:
  DBNavigatorTest() {
    db::testing::DeclareArticles(articles);
    articles.Open();
    navigator.SetDataSource(&source);
    // Replaces the message box so no modal dialog opens; `answer` decides whether the delete goes
    // ahead.
    navigator.ConfirmDelete = [this](const QString& question) {
      questions.push_back(question);
      return answer;
    };
    navigator.show();
  }
  // A click on a disabled button does nothing, so each Press also depends on the enabling being
  // right.
  void Press(TNavigateBtn button) { QTest::mouseClick(navigator.Button(button), Qt::LeftButton); }
  std::string Name() const { return articles.FieldByName("NAAM").AsString(); }

  db::TMemoryRowsDataSet articles;
  db::TDataSource source{&articles};
  TDBNavigator navigator;
  std::vector<QString> questions;
  bool answer = false;
};

TEST_F(DBNavigatorTest, MovesThroughTheRecordsAndEnablesWhatCanAct) {
  Press(nbLast);
  EXPECT_EQ(Name(), "E");
  EXPECT_FALSE(navigator.Button(nbNext)->isEnabled());
  Press(nbPrior);
  Press(nbPrior);
  EXPECT_EQ(Name(), "C");
  Press(nbFirst);
  EXPECT_EQ(Name(), "A");
  // At the first record Bof holds, so prior is disabled while next stays enabled.
  EXPECT_FALSE(navigator.Button(nbPrior)->isEnabled());
  EXPECT_TRUE(navigator.Button(nbNext)->isEnabled());
  Press(nbNext);
  EXPECT_EQ(Name(), "B");
  EXPECT_FALSE(navigator.Button(nbPost)->isEnabled());

  Press(nbEdit);
  EXPECT_EQ(articles.State(), db::dsEdit);
  EXPECT_TRUE(navigator.Button(nbPost)->isEnabled());
  EXPECT_FALSE(navigator.Button(nbEdit)->isEnabled());
  articles.FieldByName("NAAM").SetAsString("Bier");
  // Cancel discards the name set during the edit.
  Press(nbCancel);
  EXPECT_EQ(Name(), "B");
  Press(nbInsert);
  articles.FieldByName("ID").SetAsInteger(9);
  articles.FieldByName("NAAM").SetAsString("Wijn");
  Press(nbPost);
  EXPECT_EQ(articles.State(), db::dsBrowse);
  EXPECT_EQ(articles.RecordCount(), 6);
  EXPECT_EQ(Name(), "Wijn");

  // Closing makes the link inactive, which disables all ten buttons.
  articles.Close();
  for (int i = 0; i < TDBNavigator::kButtonCount; ++i)
    EXPECT_FALSE(navigator.Button(static_cast<TNavigateBtn>(i))->isEnabled()) << i;
}

TEST_F(DBNavigatorTest, DeleteAsksFirstAndCancelKeepsTheRecord) {
  articles.SetRecNo(2);
  Press(nbDelete);
  // With `answer` false the question is asked but the record stays.
  EXPECT_EQ(questions, (std::vector<QString>{"Delete record?"}));
  EXPECT_EQ(articles.RecordCount(), 5);
  EXPECT_EQ(Name(), "B");
  answer = true;
  Press(nbDelete);
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(articles.RecordCount(), 4);
  // Deleting B, the second record, leaves the next one, C, current.
  EXPECT_EQ(Name(), "C");
}

TEST_F(DBNavigatorTest, ShowsOnlyTheChosenButtonsSharingItsWidth) {
  navigator.SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
  navigator.resize(200, 25);
  for (int i = 0; i < TDBNavigator::kButtonCount; ++i)
    EXPECT_EQ(navigator.Button(static_cast<TNavigateBtn>(i))->isVisible(), i <= nbLast) << i;
  // Four buttons over 200 pixels have edges 0, 50, 100, 150, 200; nbNext, the third, spans 100 to
  // 150.
  EXPECT_EQ(navigator.Button(nbNext)->geometry(), QRect(100, 0, 50, 25));
}

}  // namespace
}  // namespace ui
