// Data sources and data links: field links, a grid's window on the buffer ring, suspending
// controls, and master-detail following.
#include <gtest/gtest.h>

#include "platform/db/application_exceptions.h"
#include "platform/db/data_link.h"
#include "platform/db/dataset_test_support.h"

namespace db {
namespace {

using testing::DeclareArticles;

// A single-field control: counts what it is told and holds the text a user typed.
struct FieldControl {
  // The handlers are set before the link is attached, so any notification that attaching sends is
  // already counted.
  explicit FieldControl(TDataSource& source, const char* field) {
    link.SetFieldName(field);
    link.OnDataChange = [this] {
      ++dataChanges;
      // Field() is null while the dataset is closed, and then the control shows an empty text.
      shown = link.Field() != nullptr ? link.Field()->DisplayText() : "";
    };
    // Runs when the dataset asks its controls for pending edits; it writes the remembered text
    // into the field.
    link.OnUpdateData = [this] { link.Field()->SetAsString(typed); };
    link.OnEditingChange = [this] { ++editingChanges; };
    link.SetDataSource(&source);
  }

  // The user types: the control enters edit mode and remembers the text until the record is left.
  bool Type(const std::string& text) {
    // Fails when the link cannot bring the dataset into edit state, for example with the source's
    // AutoEdit off.
    if (!link.Edit()) return false;
    typed = text;
    // Marks the link as holding a pending edit, which is what makes leaving the record ask for it
    // through OnUpdateData.
    link.SetModified(true);
    return true;
  }

  TFieldDataLink link;
  int dataChanges = 0;
  int editingChanges = 0;
  std::string shown;
  std::string typed;
};

class FieldLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    DeclareArticles(dataSet);
    dataSet.Open();
  }

  TMemoryRowsDataSet dataSet;
  TDataSource source{&dataSet};
  // Members initialize in declaration order, so the source exists first; the dataset is still
  // closed until SetUp opens it.
  FieldControl naam{source, "NAAM"};
};

TEST_F(FieldLinks, ShowTheActiveRecordAndFollowIt) {
  EXPECT_EQ(naam.shown, "A");
  dataSet.Next();
  EXPECT_EQ(naam.shown, "B");
  dataSet.Close();
  EXPECT_EQ(naam.link.Field(), nullptr);
  EXPECT_EQ(naam.shown, "");
  dataSet.Open();
  EXPECT_EQ(naam.shown, "A");
}

TEST_F(FieldLinks, PendingEditsAreWrittenWhenTheRecordIsLeft) {
  ASSERT_TRUE(naam.Type("Kaas"));
  EXPECT_EQ(dataSet.State(), dsEdit);
  EXPECT_EQ(naam.editingChanges, 1);
  dataSet.Next();  // writes the typed text, posts, moves
  EXPECT_EQ(VarToString(dataSet.Row(0)[1]), "Kaas");
  EXPECT_EQ(naam.shown, "B");
  // Entering edit state counted once, and posting back to browse counted again.
  EXPECT_EQ(naam.editingChanges, 2);
}

TEST_F(FieldLinks, WithoutAutoEditAControlCannotStartAnEdit) {
  source.SetAutoEdit(false);
  EXPECT_FALSE(naam.Type("Kaas"));
  EXPECT_EQ(dataSet.State(), dsBrowse);
}

TEST_F(FieldLinks, SuspendedControlsHearOneChangeWhenResumed) {
  const int before = naam.dataChanges;
  dataSet.DisableControls();
  dataSet.DisableControls();
  dataSet.Next();
  dataSet.Edit();
  // The first EnableControls only lowers the count from 2 to 1; nothing is sent yet.
  dataSet.EnableControls();
  EXPECT_EQ(naam.dataChanges, before);
  EXPECT_EQ(naam.editingChanges, 0);
  dataSet.EnableControls();
  // The Next and the Edit made while suspended reach the control as one data change.
  EXPECT_EQ(naam.dataChanges, before + 1);
  EXPECT_EQ(naam.editingChanges, 1);  // the state changed meanwhile
  EXPECT_EQ(naam.shown, "B");
}

TEST_F(FieldLinks, TheScopeGuardResumesAlsoAfterAFailure) {
  try {
    // Destroyed during unwinding, the guard resumes the controls before the catch runs.
    TControlsDisabled suspended(dataSet);
    dataSet.Next();
    EXPECT_TRUE(dataSet.ControlsDisabled());
    throw std::runtime_error("failed halfway");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(dataSet.ControlsDisabled());
  EXPECT_EQ(naam.shown, "B");
}

TEST_F(FieldLinks, AControlFailingAsTheScopeResumesGoesToTheApplicationsHandler) {
  naam.link.OnDataChange = [] { throw std::runtime_error("control failed"); };
  std::vector<std::string> handled;
  // The handler is called inside a catch, so a bare `throw;` rethrows the failure to read its
  // message; the previous handler is put back at the end.
  const TApplicationExceptionHandler previous = SetApplicationExceptionHandler([&handled] {
    try {
      throw;
    } catch (const std::exception& e) {
      handled.push_back(e.what());
    }
  });
  {
    TControlsDisabled suspended(dataSet);
    // When the guard is destroyed, the resumed data change makes the control throw; no exception
    // is unwinding, so the failure goes to the handler.
    dataSet.Next();
  }  // a throwing destructor would end the program here
  EXPECT_EQ(handled, std::vector<std::string>{"control failed"});
  EXPECT_FALSE(dataSet.ControlsDisabled());
  try {
    TControlsDisabled suspended(dataSet);
    dataSet.Next();
    // This exception is unwinding when the guard resumes, so the control's second failure is not
    // reported and `handled` keeps one entry.
    throw std::logic_error("work failed");
  } catch (const std::logic_error&) {  // the work's own failure wins and the control's is dropped
  }
  EXPECT_EQ(handled.size(), 1U);
  SetApplicationExceptionHandler(previous);
}

TEST(GridLinks, SeeAWindowOfTheRingAroundTheActiveRecord) {
  TMemoryRowsDataSet dataSet;
  DeclareArticles(dataSet);
  TDataSource source(&dataSet);
  TDataLink grid;
  // Three rows, so the grid sees a window of three records of the ring.
  grid.SetBufferCount(3);
  grid.SetDataSource(&source);
  dataSet.Open();
  auto rows = [&] {
    std::vector<int> ids;
    const int active = grid.ActiveRecord();
    // RecordCount is the number of rows in the grid's window; each one is made active in turn to
    // read its ID, then the active row is restored.
    for (int row = 0; row < grid.RecordCount(); ++row) {
      grid.SetActiveRecord(row);
      ids.push_back(dataSet.FieldByName("ID").AsInteger());
    }
    grid.SetActiveRecord(active);
    return ids;
  };
  struct Step {
    std::function<void()> move;
    std::vector<int> window;
    int activeRow;
  };
  // Traced with five articles: MoveBy(2) reaches record 3 inside the first window (row 2); Next
  // scrolls by one; Last shows 3 to 5; MoveBy(-3) lands on record 2 at the top (row 0); deleting
  // it pulls the following records in.
  const Step steps[] = {
      {[&] {}, {1, 2, 3}, 0},
      {[&] { dataSet.MoveBy(2); }, {1, 2, 3}, 2},
      {[&] { dataSet.Next(); }, {2, 3, 4}, 2},
      {[&] { dataSet.Last(); }, {3, 4, 5}, 2},
      {[&] { dataSet.MoveBy(-3); }, {2, 3, 4}, 0},
      {[&] { dataSet.Delete(); }, {3, 4, 5}, 0},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].move();
    EXPECT_EQ(rows(), steps[i].window) << "step " << i;
    EXPECT_EQ(grid.ActiveRecord(), steps[i].activeRow) << "step " << i;
  }
}

// Orders 1, 2, 3 with lines: order 1 has two, order 2 none, order 3 three.
class MasterDetail : public ::testing::Test {
 protected:
  void SetUp() override {
    orders.SetName("TOrders");
    orders.FieldDefs().Add("NUMMER", ftInteger);
    orders.FieldDefs().Add("TAFEL", ftString, 20);
    for (int nummer = 1; nummer <= 3; ++nummer) orders.AppendRow({nummer, "Tafel " + std::to_string(nummer)});
    lines.SetName("TOrderlyn");
    lines.FieldDefs().Add("Ordernr", ftInteger);
    lines.FieldDefs().Add("LIJNNUMMER", ftInteger);
    lines.FieldDefs().Add("ARTIKEL", ftString, 50);
    const int counts[] = {2, 0, 3};
    for (int order = 1; order <= 3; ++order) {
      for (int line = 1; line <= counts[order - 1]; ++line) lines.AppendRow({order, line, std::string("Cola")});
    }
    // Lines follow dsOrders: only lines whose Ordernr equals the active order's NUMMER are
    // visible.
    lines.SetMasterSource(&dsOrders);
    lines.SetMasterFields("NUMMER");
    lines.SetDetailFields("Ordernr");
    orders.Open();
    lines.Open();
  }

  std::vector<int> LineOrders() {
    std::vector<int> result;
    // Walks every visible line and collects its order number.
    for (lines.First(); !lines.Eof(); lines.Next()) result.push_back(lines.FieldByName("Ordernr").AsInteger());
    return result;
  }

  TMemoryRowsDataSet orders;
  TMemoryRowsDataSet lines;
  TDataSource dsOrders{&orders};
};

TEST_F(MasterDetail, TheDetailShowsTheMastersRowsAndFollowsIt) {
  EXPECT_EQ(LineOrders(), (std::vector<int>{1, 1}));
  orders.Next();
  EXPECT_TRUE(lines.IsEmpty());
  orders.Next();
  EXPECT_EQ(lines.RecordCount(), 3);
  EXPECT_EQ(LineOrders(), (std::vector<int>{3, 3, 3}));
}

TEST_F(MasterDetail, TheDetailFollowsWhileTheMastersControlsAreDisabled) {
  FieldControl tafel(dsOrders, "TAFEL");
  const int shownBefore = tafel.dataChanges;
  {
    TControlsDisabled suspended(orders);
    // Master-detail links keep following while the master's controls are suspended, so the detail
    // already shows order 3's lines here.
    ASSERT_TRUE(orders.Locate("NUMMER", {3}, {}));
    // Work done while the order's display is suspended sees the lines of the new order.
    EXPECT_EQ(lines.RecordCount(), 3);
    EXPECT_EQ(lines.FieldByName("Ordernr").AsInteger(), 3);
    // The TAFEL control itself hears nothing until the scope ends.
    EXPECT_EQ(tafel.dataChanges, shownBefore);
  }
  EXPECT_EQ(tafel.shown, "Tafel 3");
  EXPECT_EQ(lines.FieldByName("Ordernr").AsInteger(), 3);
}

TEST_F(MasterDetail, NewDetailRowsTakeTheMastersValue) {
  orders.Next();
  ASSERT_TRUE(lines.IsEmpty());
  // Append on the detail fills Ordernr from the active master (order 2), and that assignment does
  // not count as a change (Modified stays false).
  lines.Append();
  EXPECT_EQ(lines.FieldByName("Ordernr").AsInteger(), 2);
  EXPECT_FALSE(lines.Modified());
  lines.FieldByName("LIJNNUMMER").SetAsInteger(1);
  lines.Post();
  EXPECT_EQ(lines.RecordCount(), 1);
  EXPECT_EQ(lines.FieldByName("Ordernr").AsInteger(), 2);
}

TEST_F(MasterDetail, MovingTheMasterPostsTheDetailsEditFirst) {
  lines.Edit();
  lines.FieldByName("ARTIKEL").SetAsString("Water");
  orders.Next();
  EXPECT_EQ(lines.State(), dsBrowse);
  // Row(0) is the first stored line, of order 1, and column 2 is ARTIKEL.
  EXPECT_EQ(VarToString(lines.Row(0)[2]), "Water");
}

TEST_F(MasterDetail, ClosingTheMasterLiftsTheRange) {
  orders.Close();
  // With no master record the detail shows every line: 2 + 0 + 3 = 5.
  EXPECT_EQ(lines.RecordCount(), 5);
}

TEST_F(MasterDetail, CircularLinksAreRefused) {
  TDataSource dsLines(&lines);
  try {
    // Orders would follow dsLines, which shows lines, which already follows dsOrders showing
    // orders; the error carries the orders dataset's name.
    orders.SetMasterSource(&dsLines);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "TOrders: Circular datalinks are not allowed");
  }
  TDataSource other;
  // Another source may show lines, since lines does not follow it.
  EXPECT_NO_THROW(other.SetDataSet(&lines));
  // dsOrders cannot switch to lines, because lines follows dsOrders.
  EXPECT_THROW(dsOrders.SetDataSet(&lines), EDatabaseError);
  EXPECT_EQ(dsOrders.DataSet(), &orders);
}

}  // namespace
}  // namespace db
