/*
 * Drives a grid over five in-memory articles with simulated taps and keys, then checks the
 * dataset's state and position, the rows it stores, the text of the cells and of the cell editor,
 * where the editor sits, and the errors and delete questions it records. ArticlesGrid builds one
 * such setup. The table tests build a fresh one for each case, so no case sees another's edits,
 * and DBGridTest uses it as a fixture. Keys go to whichever of the grid or its editor has the
 * focus, as a user's keys would.
 */
#include "platform/ui/db_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>

#include "platform/db/dataset_test_support.h"
#include "platform/db/field.h"
#include "platform/ui/error_display.h"
#include "platform/ui/grid_cell_editor.h"

namespace ui {
namespace {

// Five articles in a grid (in a window) with room for three rows under the titles; columns NAAM,
// PRIJS and ID. Errors the grid shows and questions it asks are recorded; a question is answered
// with `answer`.
class ArticlesGrid {
 public:
  ArticlesGrid() {
    db::testing::DeclareArticles(articles);
    articles.Open();
    grid.AddColumn({"naam", "NAAM", 80});
    grid.AddColumn({"prijs", "PRIJS", 60});
    grid.AddColumn({"id", "ID", 40});
    // Four row heights plus 2 pixels leave exactly three record rows under the titles.
    grid.resize(300, 4 * grid.RowHeight() + 2);
    window.resize(300, 400);
    // SetDataSource lays the grid out from its current height, so it comes after the resize.
    grid.SetDataSource(&source);
    // Replaces the message box, so deletes can be checked without a dialog.
    grid.ConfirmDelete = [this](const QString& question) {
      questions.push_back(question);
      return answer;
    };
  }
  // Shows the grid editable, in an active window.
  void Edit() {
    grid.SetReadOnly(false);
    window.show();
    window.activateWindow();
    // Focus changes need an active window, so the setup waits for it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    grid.setFocus();
  }

  std::vector<QString> Names() const {
    std::vector<QString> names;
    for (int row = 0; row < grid.VisibleRowCount(); ++row) names.push_back(grid.CellText(row, 0));
    return names;
  }
  // NAAM of every stored row.
  std::vector<std::string> StoredNames() const {
    std::vector<std::string> names;
    // Reads the stored rows rather than the record buffer, so only posted text shows here; column
    // 1 of a stored row holds NAAM.
    for (int i = 0; i < articles.RowCount(); ++i) names.push_back(db::VarToString(articles.Row(i)[1]));
    return names;
  }
  std::string Name() const { return articles.FieldByName("NAAM").AsString(); }
  const db::TField& CurrentField() const {
    // Matches the three columns added in the constructor and is valid only while one of them is
    // current.
    const char* const names[] = {"NAAM", "PRIJS", "ID"};
    return articles.FieldByName(names[grid.CurrentColumn()]);
  }

  void Tap(int row, int column) {
    // Column edges for widths 80, 60 and 40; the fourth entry is where a column added by a test
    // begins.
    const int left[] = {0, 80, 140, 180};
    const int rowHeight = grid.RowHeight();
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      QPoint(left[column] + 5, (row + 1) * rowHeight + rowHeight / 2));
  }
  // Keys go where the focus is: the grid or its editor.
  QWidget* Focused() {
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == &grid || focused == grid.Editor());
    return focused != nullptr ? focused : &grid;
  }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(Focused(), key, modifiers);
  }
  void Type(const char* text) { QTest::keyClicks(Focused(), text); }
  // The editor is hidden while closed, so its visibility tells whether it is open.
  bool EditorOpen() const { return grid.Editor()->isVisible(); }
  QString EditorText() const { return grid.Editor()->text(); }

  std::vector<std::string> shown;
  // Declared after `shown`, which its callback fills, so `shown` is built first and destroyed
  // last.
  TErrorSinkScope sink{[this](const std::string& message) { shown.push_back(message); }};
  db::TMemoryRowsDataSet articles;
  // articles and source outlive grid, whose destructor detaches its link from source.
  db::TDataSource source{&articles};
  QWidget window;
  // A window deletes its children, so the grid member must be destroyed before window; declaring
  // it after window ensures this.
  TDBGrid grid{&window};
  std::vector<QString> questions;
  bool answer = false;
};

class DBGridTest : public ::testing::Test, protected ArticlesGrid {};

// One way of doing something to the grid, for tables of cases.
struct Step {
  const char* name;
  std::function<void(ArticlesGrid&)> run;
};

TEST_F(DBGridTest, ShowsARowPerRecordAndScrollsToTheCurrentOne) {
  ASSERT_EQ(grid.VisibleRowCount(), 3);
  EXPECT_EQ(Names(), (std::vector<QString>{"A", "B", "C"}));
  articles.Next();
  EXPECT_EQ(grid.CellText(1, 1).toStdString(), articles.FieldByName("PRIJS").DisplayText());
  EXPECT_EQ(grid.SelectedRow(), 1);
  EXPECT_TRUE(grid.ScrollBar()->isVisibleTo(&grid));
  // At the last record the rows scroll so that E sits in the bottom row.
  articles.Last();
  EXPECT_EQ(Names(), (std::vector<QString>{"C", "D", "E"}));
  EXPECT_EQ(grid.SelectedRow(), 2);
  // Moving the scroll bar moves the dataset: value 0 makes the first record current.
  grid.ScrollBar()->setValue(0);
  EXPECT_EQ(articles.RecNo(), 1);
  EXPECT_EQ(grid.SelectedRow(), 0);

  articles.Edit();
  articles.FieldByName("NAAM").SetAsString("Koffie");
  articles.Post();
  EXPECT_EQ(grid.CellText(0, 0), "Koffie");
  // A closed dataset leaves empty cells and hides the scroll bar.
  articles.Close();
  EXPECT_EQ(Names(), (std::vector<QString>{"", "", ""}));
  EXPECT_FALSE(grid.ScrollBar()->isVisibleTo(&grid));
}

TEST_F(DBGridTest, TappingARowMakesItsRecordCurrent) {
  window.show();
  const int rowHeight = grid.RowHeight();
  // This y lies in the fourth band of rows, which is the third record row, so C becomes current.
  QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(10, 3 * rowHeight + rowHeight / 2));
  EXPECT_EQ(articles.FieldByName("NAAM").AsString(), "C");
  EXPECT_EQ(grid.SelectedRow(), 2);
  // The titles are no row.
  QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(10, rowHeight / 2));
  EXPECT_EQ(articles.RecNo(), 3);
}

// Keys go straight to the grid; a read-only grid passes them on unused, so Down moves nothing and
// the record stays where the tap left it.
TEST_F(DBGridTest, AReadOnlyGridEditsNothing) {
  window.show();
  answer = true;
  Tap(1, 0);
  QTest::keyClicks(&grid, "x");
  for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
    QTest::keyClick(&grid, key);
  }
  QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(grid.ReadOnly());
  EXPECT_FALSE(EditorOpen());
  EXPECT_EQ(articles.State(), db::dsBrowse);
  EXPECT_EQ(articles.RecNo(), 2);
  EXPECT_EQ(articles.RecordCount(), 5);
  EXPECT_TRUE(questions.empty());
}

TEST(DBGridEditTest, CellsWithoutAnEditableFieldAreNotEdited) {
  // Each case adds a fourth column whose cell cannot be edited, and three presses of Right reach
  // it from the first column.
  const Step cases[] = {
      {"column without a field",
       [](ArticlesGrid& g) {
         g.grid.AddColumn({"leeg", "", 20});
       }},
      {"column with an unknown field",
       [](ArticlesGrid& g) {
         g.grid.AddColumn({"?", "ONBEKEND", 20});
       }},
      {"read-only field",
       [](ArticlesGrid& g) {
         g.grid.AddColumn({"voorraad", "VOORRAAD", 20});
         g.articles.FieldByName("VOORRAAD").SetReadOnly(true);
       }},
      {"read-only dataset",
       [](ArticlesGrid& g) {
         g.grid.AddColumn({"voorraad", "VOORRAAD", 20});
         g.articles.SetReadOnly(true);
       }},
  };
  for (const Step& c : cases) {
    SCOPED_TRACE(c.name);
    ArticlesGrid g;
    c.run(g);
    g.Edit();
    for (int i = 0; i < 3; ++i) g.Press(Qt::Key_Right);
    EXPECT_EQ(g.grid.CurrentColumn(), 3);
    g.Type("7");
    g.Tap(1, 3);
    g.Type("7");
    // A read-only dataset also refuses the first column, Insert, and Down past the last record,
    // which would otherwise append a record.
    if (g.articles.ReadOnly()) {
      g.Tap(1, 0);
      g.Type("7");
      g.Press(Qt::Key_Insert);
      g.articles.Last();
      g.Press(Qt::Key_Down);
    }
    EXPECT_FALSE(g.EditorOpen());
    EXPECT_EQ(g.articles.State(), db::dsBrowse);
    EXPECT_EQ(g.articles.RecordCount(), 5);
    EXPECT_TRUE(g.shown.empty());
  }
}

TEST_F(DBGridTest, TypingIntoACellAndEnterPostTheRecord) {
  Edit();
  Tap(1, 0);
  EXPECT_EQ(articles.RecNo(), 2);
  ASSERT_TRUE(EditorOpen());
  EXPECT_EQ(EditorText(), "B");
  Type("Bier");
  EXPECT_EQ(EditorText(), "Bier");
  EXPECT_EQ(articles.State(), db::dsEdit);
  Press(Qt::Key_Return);
  EXPECT_EQ(articles.State(), db::dsBrowse);
  // Enter posted, so the stored row holds the text and not just the record buffer.
  EXPECT_EQ(StoredNames()[1], "Bier");
  EXPECT_EQ(grid.CellText(1, 0), "Bier");
  EXPECT_FALSE(EditorOpen());

  // With the editor closed, a typed character opens it on the current cell as its text.
  Press(Qt::Key_Right);
  EXPECT_EQ(grid.CurrentColumn(), 1);
  Type("7");
  EXPECT_TRUE(EditorOpen());
  EXPECT_EQ(EditorText(), "7");
  EXPECT_EQ(articles.State(), db::dsEdit);
  Press(Qt::Key_Return);
  EXPECT_EQ(articles.FieldByName("PRIJS").AsCurrency(), 7);
  EXPECT_TRUE(shown.empty());
}

TEST_F(DBGridTest, MovingBetweenColumnsWritesTheCellAndGoesOnEditing) {
  Edit();
  Tap(1, 0);
  Type("Bier");
  Tap(1, 1);
  EXPECT_EQ(grid.CurrentColumn(), 1);
  // A tap within the current row keeps the record in edit state and writes the name into its field
  // before the column switches.
  EXPECT_EQ(articles.State(), db::dsEdit);
  EXPECT_EQ(Name(), "Bier");
  EXPECT_EQ(EditorText().toStdString(), articles.FieldByName("PRIJS").Text());
  // 80 is ColumnLeft(1), the edge of the price column.
  EXPECT_EQ(grid.Editor()->geometry().left(), 80);
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(grid.CurrentColumn(), 0);
  EXPECT_EQ(EditorText(), "Bier");
  // Right moves the caret first, and from the end of the text to the next column.
  Press(Qt::Key_Right);
  EXPECT_EQ(grid.CurrentColumn(), 0);
  Press(Qt::Key_Right);
  EXPECT_EQ(grid.CurrentColumn(), 1);
  Press(Qt::Key_Tab);
  EXPECT_EQ(grid.CurrentColumn(), 2);
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  // Column moves write only to the record buffer; nothing is stored until a post.
  EXPECT_EQ(StoredNames()[1], "B");

  // Leaving for another control writes the text too; a cancel elsewhere drops it.
  Type("12");
  QLineEdit elsewhere(&window);
  elsewhere.show();
  elsewhere.setFocus();
  // Focus leaving the editor wrote the price into its field.
  EXPECT_EQ(articles.FieldByName("PRIJS").AsCurrency(), 12);
  grid.Editor()->setFocus();
  Type("9");
  // Typing after refocusing adds to the 12 already there, giving 129.
  EXPECT_EQ(EditorText(), "129");
  articles.Cancel();
  EXPECT_EQ(EditorText().toStdString(), articles.FieldByName("PRIJS").Text());
  // Cancel brings back the price of 3 the record had before, and the editor shows it again.
  EXPECT_EQ(articles.FieldByName("PRIJS").AsCurrency(), 3);
  EXPECT_TRUE(shown.empty());
}

TEST(DBGridEditTest, LeavingTheRowPostsTheTypedText) {
  const Step cases[] = {
      {"up", [](ArticlesGrid& g) { g.Press(Qt::Key_Up); }},
      {"down", [](ArticlesGrid& g) { g.Press(Qt::Key_Down); }},
      {"tap on another row", [](ArticlesGrid& g) { g.Tap(2, 1); }},
      {"scroll bar", [](ArticlesGrid& g) { g.grid.ScrollBar()->setValue(4); }},
  };
  for (const Step& c : cases) {
    SCOPED_TRACE(c.name);
    ArticlesGrid g;
    g.Edit();
    g.Tap(1, 0);
    g.Type("Bier");
    c.run(g);
    EXPECT_EQ(g.articles.State(), db::dsBrowse);
    EXPECT_NE(g.articles.RecNo(), 2);
    // Index 1 is the second stored record, the one tapped on row 1.
    EXPECT_EQ(g.StoredNames()[1], "Bier");
    // The editor stays open over the current record's cell, showing its field.
    ASSERT_TRUE(g.EditorOpen());
    // The editor's top follows the current row: the cells of row r start (r + 1) row heights down.
    EXPECT_EQ(g.grid.Editor()->geometry().top(), (g.grid.SelectedRow() + 1) * g.grid.RowHeight());
    EXPECT_EQ(g.EditorText().toStdString(), g.CurrentField().Text());
  }
}

TEST(DBGridEditTest, EscCancelsAnEditAndANewRecord) {
  const Step cases[] = {
      {"edit", [](ArticlesGrid& g) { g.Tap(1, 0); }},
      {"insert", [](ArticlesGrid& g) { g.Press(Qt::Key_Insert); }},
      {"append",
       [](ArticlesGrid& g) {
         g.articles.Last();
         g.Press(Qt::Key_Down);
       }},
  };
  for (const Step& c : cases) {
    SCOPED_TRACE(c.name);
    ArticlesGrid g;
    g.Edit();
    // Snapshot of the stored names, which Esc must leave as they were.
    const std::vector<std::string> stored = g.StoredNames();
    c.run(g);
    g.Type("Wijn");
    EXPECT_NE(g.articles.State(), db::dsBrowse);
    g.Press(Qt::Key_Escape);
    EXPECT_EQ(g.articles.State(), db::dsBrowse);
    EXPECT_FALSE(g.EditorOpen());
    EXPECT_EQ(g.StoredNames(), stored);
    EXPECT_EQ(g.articles.RecordCount(), 5);
    // After the cancel, the current row shows the current record's own name with no typed text
    // left over.
    EXPECT_EQ(g.grid.CellText(g.grid.SelectedRow(), 0).toStdString(), g.Name());
  }
}

TEST(DBGridEditTest, InsertAndDownPastTheLastRecordAddOne) {
  struct Case {
    const char* name;
    std::function<void(ArticlesGrid&)> add;
    int storedAt;
  };
  const Case cases[] = {
      {"insert before the second",
       [](ArticlesGrid& g) {
         g.Tap(1, 0);
         g.Press(Qt::Key_Insert);
       },
       1},
      {"down past the last",
       [](ArticlesGrid& g) {
         // Down from the last record appends, because MoveBy moves nothing there.
         g.articles.Last();
         g.Press(Qt::Key_Down);
       },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArticlesGrid g;
    db::testing::EventLog log(g.articles);
    g.Edit();
    c.add(g);
    EXPECT_EQ(g.articles.State(), db::dsInsert);
    EXPECT_EQ(g.grid.CellText(g.grid.SelectedRow(), 0), "");
    g.Type("Wijn");
    // Two Tabs move from NAAM past PRIJS to ID, which column 0 of a stored row holds.
    g.Press(Qt::Key_Tab);
    g.Press(Qt::Key_Tab);
    g.Type("9");
    g.Press(Qt::Key_Return);
    EXPECT_TRUE(g.shown.empty());
    EXPECT_EQ(g.articles.State(), db::dsBrowse);
    ASSERT_EQ(g.articles.RowCount(), 6);
    EXPECT_EQ(g.StoredNames()[c.storedAt], "Wijn");
    EXPECT_EQ(db::VarToInt64(g.articles.Row(c.storedAt)[0]), 9);
    // The log shows a single new record, so no key created a second one.
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "OnNewRecord"), 1);
  }
}

TEST(DBGridEditTest, ARefusedInsertShowsTheErrorAndTheSameRows) {
  const char* const limit = "Er kunnen maar maximaal zes hoofd- en subgroepen zijn";
  struct Hook {
    const char* name;
    std::function<void(db::TDataSet&)> raise;
    std::vector<std::string> shown;
  };
  const Hook hooks[] = {
      {"before insert",
       [=](db::TDataSet& d) { d.BeforeInsert = [=](db::TDataSet&) { db::DatabaseError(limit); }; },
       {limit}},
      {"on new record",
       [=](db::TDataSet& d) { d.OnNewRecord = [=](db::TDataSet&) { db::DatabaseError(limit); }; },
       {limit}},
      {"silent abort", [](db::TDataSet& d) { d.BeforeInsert = [](db::TDataSet&) { db::Abort(); }; }, {}},
  };
  for (const Hook& hook : hooks) {
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Down}) {
      SCOPED_TRACE(std::string(hook.name) + (key == Qt::Key_Insert ? ", insert" : ", down past the last"));
      ArticlesGrid g;
      g.Edit();
      // Starting on the last record lets Down try an append, just as Insert tries an insert.
      g.articles.Last();
      hook.raise(g.articles);
      const std::vector<QString> before = g.Names();
      g.Press(key);
      EXPECT_EQ(g.shown, hook.shown);
      EXPECT_EQ(g.articles.State(), db::dsBrowse);
      EXPECT_EQ(g.articles.RecordCount(), 5);
      // A refused new record leaves the shown rows and the current record E as they were.
      EXPECT_EQ(g.Names(), before);
      EXPECT_EQ(g.Name(), "E");
    }
  }
}

TEST(DBGridEditTest, CtrlDelDeletesOnlyWhenConfirmed) {
  for (bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    ArticlesGrid g;
    g.answer = answer;
    g.Edit();
    g.Tap(1, 0);
    g.Press(Qt::Key_Delete, Qt::ControlModifier);
    // The question is asked once, whatever the answer.
    EXPECT_EQ(g.questions, (std::vector<QString>{"Delete record?"}));
    EXPECT_EQ(g.articles.RecordCount(), answer ? 4 : 5);
    // Deleting B makes the following record, C, current.
    EXPECT_EQ(g.Name(), answer ? "C" : "B");
  }
}

TEST(DBGridEditTest, AFailedPostKeepsTheEditAndTheTypedTextToCorrect) {
  struct Case {
    const char* name;
    std::function<void(ArticlesGrid&)> type;
    db::TDataSetState state;
    QString kept;
    std::function<void(ArticlesGrid&)> correct;
  };
  const Case cases[] = {
      {"text that is no price",
       [](ArticlesGrid& g) {
         g.Tap(1, 1);
         g.Type("abc");
       },
       db::dsEdit, "abc",
       [](ArticlesGrid& g) {
         g.grid.Editor()->selectAll();
         g.Type("3");
       }},
      {"required id left empty",
       [](ArticlesGrid& g) {
         g.Press(Qt::Key_Insert);
         g.Type("Wijn");
       },
       db::dsInsert, "Wijn",
       [](ArticlesGrid& g) {
         g.Press(Qt::Key_Tab);
         g.Press(Qt::Key_Tab);
         g.Type("9");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArticlesGrid g;
    g.Edit();
    c.type(g);
    // Enter and Up both try to post; each failure adds one message and keeps the editor open with
    // the typed text.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Up}) {
      g.Press(key);
      EXPECT_EQ(g.articles.State(), c.state);
      EXPECT_TRUE(g.EditorOpen());
      EXPECT_EQ(g.EditorText(), c.kept);
    }
    EXPECT_EQ(g.shown.size(), 2u);
    // No half-made row was stored.
    EXPECT_EQ(g.articles.RowCount(), 5);
    c.correct(g);
    g.Press(Qt::Key_Return);
    // The corrected post shows no further message.
    EXPECT_EQ(g.shown.size(), 2u);
    EXPECT_EQ(g.articles.State(), db::dsBrowse);
  }
}

TEST(DBGridEditTest, UpAndDownFromAnUntouchedNewRecordLandNextToIt) {
  struct Case {
    const char* name;
    std::function<void(ArticlesGrid&)> add;
    Qt::Key key;
    std::string landsOn;
  };
  const auto append = [](ArticlesGrid& g) {
    g.articles.Last();
    g.Press(Qt::Key_Down);
  };
  const auto insertBeforeB = [](ArticlesGrid& g) {
    g.Tap(1, 0);
    g.Press(Qt::Key_Insert);
  };
  // MoveRecord takes the bookmark of the row above or below the new record, cancels, and moves
  // only if the cancel did not already land there, so each case ends on that neighbour.
  const Case cases[] = {
      {"up from an appended record", append, Qt::Key_Up, "E"},
      {"up from an inserted record", insertBeforeB, Qt::Key_Up, "A"},
      {"down from an inserted record", insertBeforeB, Qt::Key_Down, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArticlesGrid g;
    g.Edit();
    c.add(g);
    g.Press(c.key);
    EXPECT_EQ(g.articles.State(), db::dsBrowse);
    EXPECT_EQ(g.Name(), c.landsOn);
    // Five stored rows: the untouched new record was dropped, not posted.
    EXPECT_EQ(g.articles.RowCount(), 5);
  }
  // Down from an untouched new last record adds no second one.
  ArticlesGrid g;
  g.Edit();
  append(g);
  // There is no row below the new last record, so MoveRecord returns and leaves it in insert
  // state.
  g.Press(Qt::Key_Down);
  EXPECT_EQ(g.articles.State(), db::dsInsert);
  // The blank bottom row is the new record.
  EXPECT_EQ(g.Names(), (std::vector<QString>{"D", "E", ""}));
}

TEST_F(DBGridTest, TheEditorFollowsItsCellAndClosesWithTheData) {
  Edit();
  Tap(0, 1);
  auto cellTop = [this] { return (grid.SelectedRow() + 1) * grid.RowHeight(); };
  // Column 1 starts at 80 and is 60 wide.
  EXPECT_EQ(grid.Editor()->geometry(), QRect(80, cellTop(), 60, grid.RowHeight()));
  articles.Last();
  EXPECT_EQ(grid.Editor()->geometry().top(), cellTop());
  // Five record rows now fit, so every record shows and E is on row 4.
  grid.resize(300, 6 * grid.RowHeight() + 2);
  EXPECT_EQ(grid.SelectedRow(), 4);
  EXPECT_EQ(grid.Editor()->geometry().top(), cellTop());
  EXPECT_EQ(EditorText().toStdString(), CurrentField().Text());

  // Closing the dataset closes the editor through DataChanged.
  articles.Close();
  EXPECT_FALSE(EditorOpen());
  articles.Open();
  Tap(0, 0);
  ASSERT_TRUE(EditorOpen());
  db::TMemoryRowsDataSet others;
  db::testing::DeclareArticles(others);
  others.Open();
  db::TDataSource otherSource(&others);
  // Switching sources closes the editor even though the new dataset is open.
  grid.SetDataSource(&otherSource);
  EXPECT_FALSE(EditorOpen());
}

}  // namespace
}  // namespace ui
