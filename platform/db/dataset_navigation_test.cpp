// Moving through records, the buffer ring, changing records and bookmarks.
#include <gtest/gtest.h>

#include "platform/db/data_link.h"
#include "platform/db/dataset_test_support.h"

namespace db {
namespace {

using testing::DeclareArticles;

// Fixture: each test gets its own dataset holding the five articles, already open on record 1.
class Navigation : public ::testing::Test {
 protected:
  // The field definitions and rows are declared before Open.
  void SetUp() override {
    DeclareArticles(dataSet);
    dataSet.Open();
  }

  // Reads ID through the field, so it gives the value of whichever record the cursor is on.
  int Id() const { return dataSet.FieldByName("ID").AsInteger(); }

  // The IDs of the stored rows, in order.
  std::vector<int> StoredIds() const {
    std::vector<int> ids;
    // Reads the stored rows directly, bypassing the cursor and any filter; column 0 is ID because
    // DeclareArticles defines it first.
    for (int i = 0; i < dataSet.RowCount(); ++i) ids.push_back(static_cast<int>(VarToInt64(dataSet.Row(i)[0])));
    return ids;
  }

  TMemoryRowsDataSet dataSet;
};

TEST_F(Navigation, OpensOnTheFirstRecordWithBofSet) {
  EXPECT_EQ(Id(), 1);
  EXPECT_TRUE(dataSet.Bof());
  EXPECT_FALSE(dataSet.Eof());
  EXPECT_EQ(dataSet.RecordCount(), 5);
  EXPECT_EQ(dataSet.RecNo(), 1);
}

TEST_F(Navigation, MovesReportTheDistanceAndStopAtTheEnds) {
  struct Step {
    int distance;
    int moved;
    int id;
    bool bof;
    bool eof;
  };
  // Traced from record 1: +1 reaches 2; +2 reaches 4; +5 can move only 1 to reach 5 and sets Eof;
  // +1 at the end moves 0; -10 can move only 4 to reach 1 and sets Bof; -1 moves 0; 0 moves 0 and
  // leaves Bof set.
  const Step steps[] = {
      {1, 1, 2, false, false},  {2, 2, 4, false, false}, {5, 1, 5, false, true}, {1, 0, 5, false, true},
      {-10, -4, 1, true, false}, {-1, 0, 1, true, false}, {0, 0, 1, true, false},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(dataSet.MoveBy(step.distance), step.moved) << step.distance;
    EXPECT_EQ(Id(), step.id) << step.distance;
    EXPECT_EQ(dataSet.Bof(), step.bof) << step.distance;
    EXPECT_EQ(dataSet.Eof(), step.eof) << step.distance;
  }
  // Last sets Eof even though no move past the end was attempted.
  dataSet.Last();
  EXPECT_EQ(Id(), 5);
  EXPECT_TRUE(dataSet.Eof());
  EXPECT_EQ(dataSet.RecNo(), 5);
}

TEST_F(Navigation, WalksForwardAndBackThroughARingSmallerThanTheRecords) {
  // A grid of three rows makes the ring three buffers deep, so walking must refill it.
  TDataSource source(&dataSet);
  TDataLink grid;
  grid.SetBufferCount(3);
  grid.SetDataSource(&source);
  // Once linked, the dataset takes its buffer count from the link.
  EXPECT_EQ(dataSet.BufferCount(), 3);
  std::vector<int> forward, backward;
  // Next on record 5 sets Eof, so each ID is collected once; Prior on record 1 does the same with
  // Bof.
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) forward.push_back(Id());
  for (dataSet.Last(); !dataSet.Bof(); dataSet.Prior()) backward.push_back(Id());
  EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(backward, (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST_F(Navigation, MovingOffAChangedRecordStoresIt) {
  dataSet.Edit();
  dataSet.FieldByName("NAAM").SetAsString("Nieuw");
  dataSet.Next();
  // Next stored the pending edit: Row(0) is the stored row of record 1.
  EXPECT_EQ(VarToString(dataSet.Row(0)[1]), "Nieuw");
  dataSet.Prior();
  EXPECT_EQ(dataSet.FieldByName("NAAM").AsString(), "Nieuw");
}

TEST_F(Navigation, ClosingCancelsTheEdit) {
  dataSet.Edit();
  dataSet.FieldByName("NAAM").SetAsString("Nieuw");
  dataSet.Close();
  // Close discarded the edit, so the stored row still holds its original "A".
  EXPECT_EQ(VarToString(dataSet.Row(0)[1]), "A");
  dataSet.Open();
  EXPECT_EQ(dataSet.FieldByName("NAAM").AsString(), "A");
}

TEST_F(Navigation, ABeforeCloseThatStopsTheCloseKeepsTheEdit) {
  dataSet.Edit();
  dataSet.FieldByName("NAAM").SetAsString("Nieuw");
  // The handler throws EAbort, so Close stops before the edit is cancelled.
  dataSet.BeforeClose = [](TDataSet&) { Abort(); };
  EXPECT_THROW(dataSet.Close(), EAbort);
  EXPECT_EQ(dataSet.State(), dsEdit);
  dataSet.Post();
  EXPECT_EQ(VarToString(dataSet.Row(0)[1]), "Nieuw");
}

TEST_F(Navigation, InsertStandsBeforeTheCurrentRecordAndStaysCurrentAfterPost) {
  dataSet.MoveBy(2);  // on 3
  dataSet.Insert();
  // The record being inserted has no record number and starts with a null ID.
  EXPECT_EQ(dataSet.RecNo(), -1);
  EXPECT_TRUE(dataSet.FieldByName("ID").IsNull());
  dataSet.FieldByName("ID").SetAsInteger(10);
  dataSet.Post();
  EXPECT_EQ(Id(), 10);
  // Posted, the new row stands where record 3 was, and the old record 3 follows it.
  EXPECT_EQ(dataSet.RecNo(), 3);
  EXPECT_EQ(StoredIds(), (std::vector<int>{1, 2, 10, 3, 4, 5}));
  dataSet.Next();
  EXPECT_EQ(Id(), 3);
}

TEST_F(Navigation, AppendGoesAfterTheLastRecord) {
  dataSet.Append();
  dataSet.FieldByName("ID").SetAsInteger(6);
  dataSet.Post();
  EXPECT_EQ(Id(), 6);
  EXPECT_EQ(StoredIds(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  dataSet.Prior();
  EXPECT_EQ(Id(), 5);
}

TEST_F(Navigation, CancelledInsertLeavesNoTrace) {
  dataSet.Next();
  dataSet.Insert();
  dataSet.FieldByName("ID").SetAsInteger(10);
  dataSet.Cancel();
  // Cancel puts the cursor back on record 2, and no row was added.
  EXPECT_EQ(Id(), 2);
  EXPECT_EQ(dataSet.RowCount(), 5);
}

TEST_F(Navigation, DeleteShowsTheNextRecordOrElseThePriorOne) {
  dataSet.Next();
  dataSet.Delete();
  // Deleting record 2 shows its successor, 3; deleting the last record, 5, has no successor and
  // shows 4.
  EXPECT_EQ(Id(), 3);
  dataSet.Last();
  dataSet.Delete();
  EXPECT_EQ(Id(), 4);
  while (!dataSet.IsEmpty()) dataSet.Delete();
  EXPECT_TRUE(dataSet.Bof() && dataSet.Eof());
  EXPECT_EQ(dataSet.RecordCount(), 0);
  // On an empty dataset, Bof and Eof are both set and every field reads null.
  EXPECT_TRUE(dataSet.FieldByName("ID").IsNull());
  try {
    dataSet.Delete();
    FAIL();
  } catch (const EDatabaseError& e) {
    // The message is prefixed by the dataset's name, set by DeclareArticles.
    EXPECT_STREQ(e.what(), "TArtikels: Cannot perform this operation on an empty dataset");
  }
}

TEST_F(Navigation, RecNoCanBeSet) {
  dataSet.SetRecNo(4);
  EXPECT_EQ(Id(), 4);
  // A record number past the end lands on the last record.
  dataSet.SetRecNo(99);
  EXPECT_EQ(Id(), 5);
}

TEST_F(Navigation, OperationsOnAClosedOrReadOnlyDatasetFail) {
  dataSet.Close();
  EXPECT_THROW(dataSet.Next(), EDatabaseError);
  EXPECT_THROW(dataSet.Edit(), EDatabaseError);
  EXPECT_EQ(dataSet.RecordCount(), 0);
  // Read-only is set while the dataset is closed, then the dataset is reopened.
  dataSet.SetReadOnly(true);
  dataSet.Open();
  try {
    dataSet.Edit();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "TArtikels: Cannot modify a read-only dataset");
  }
  EXPECT_THROW(dataSet.Append(), EDatabaseError);
  EXPECT_THROW(dataSet.Post(), EDatabaseError);  // "Dataset not in edit or insert mode"
}

TEST_F(Navigation, BookmarksReturnToTheirRecordAfterOthersAreDeleted) {
  dataSet.MoveBy(3);  // on 4
  TBookmark four = dataSet.GetBookmark();
  ASSERT_FALSE(four.empty());
  dataSet.First();
  dataSet.Delete();  // 1 goes
  // The bookmark still finds record 4 although its position moved from 4 to 3.
  dataSet.GotoBookmark(four);
  EXPECT_EQ(Id(), 4);
  EXPECT_TRUE(dataSet.BookmarkValid(four));
  dataSet.FreeBookmark(four);
  // FreeBookmark empties the bookmark it is given.
  EXPECT_TRUE(four.empty());
  dataSet.GotoBookmark(four);  // an empty bookmark does nothing
  EXPECT_EQ(Id(), 4);
}

TEST_F(Navigation, ABookmarkOfADeletedRecordIsNotFound) {
  dataSet.Next();
  const TBookmark two = dataSet.GetBookmark();
  dataSet.Delete();
  EXPECT_FALSE(dataSet.BookmarkValid(two));
  try {
    dataSet.GotoBookmark(two);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "TArtikels: Record not found");
  }
  dataSet.Next();  // the dataset still works from where it was
  // After the delete the cursor was on 3, and the failed jump left it there, so Next reaches 4.
  EXPECT_EQ(Id(), 4);
}

TEST_F(Navigation, ComparesBookmarksByPositionWithMissingOnesLast) {
  const TBookmark first = dataSet.GetBookmark();
  dataSet.Last();
  const TBookmark last = dataSet.GetBookmark();
  EXPECT_EQ(dataSet.CompareBookmarks(first, last), -1);
  EXPECT_EQ(dataSet.CompareBookmarks(last, first), 1);
  EXPECT_EQ(dataSet.CompareBookmarks(last, last), 0);
  // An empty bookmark sorts after any real one, and two empty ones are equal.
  EXPECT_EQ(dataSet.CompareBookmarks({}, last), 1);
  EXPECT_EQ(dataSet.CompareBookmarks(last, {}), -1);
  EXPECT_EQ(dataSet.CompareBookmarks({}, {}), 0);
}

TEST_F(Navigation, NoBookmarkWhileInsertingOrOnAnEmptyDataset) {
  dataSet.Insert();
  // A record being inserted has no bookmark yet.
  EXPECT_TRUE(dataSet.GetBookmark().empty());
  dataSet.Cancel();
  while (!dataSet.IsEmpty()) dataSet.Delete();
  EXPECT_TRUE(dataSet.GetBookmark().empty());
}

TEST_F(Navigation, LocateMovesToTheMatchAndLookupDoesNot) {
  // The field name matches regardless of case; caseInsensitive also lets "c" match "C".
  EXPECT_TRUE(dataSet.Locate("naam", {std::string("c")}, {.caseInsensitive = true}));
  EXPECT_EQ(Id(), 3);
  // Without the option there is no match, and the cursor stays on 3.
  EXPECT_FALSE(dataSet.Locate("NAAM", {std::string("c")}, {}));
  EXPECT_EQ(Id(), 3);
  EXPECT_TRUE(dataSet.Locate("ID;VOORRAAD", {4, 40}, {}));
  EXPECT_EQ(Id(), 4);
  // One value for two key fields is an error.
  EXPECT_THROW(dataSet.Locate("ID;VOORRAAD", {4}, {}), EDatabaseError);

  const std::vector<Variant> found = dataSet.Lookup("ID", {2}, "NAAM;VOORRAAD");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(VarToString(found[0]), "B");
  EXPECT_EQ(VarToInt64(found[1]), 20);
  // A key with no row gives null; Lookup never moves the cursor, which is still on 4.
  EXPECT_TRUE(VarIsNull(dataSet.Lookup("ID", {9}, "NAAM")[0]));
  EXPECT_EQ(Id(), 4);
}

TEST_F(Navigation, AFilterHandlerHidesRecords) {
  dataSet.OnFilterRecord = [](TDataSet& d, bool& accept) {
    // Keeps odd IDs only: 1, 3 and 5.
    accept = d.FieldByName("ID").AsInteger() % 2 == 1;
  };
  dataSet.SetFiltered(true);
  EXPECT_EQ(dataSet.RecordCount(), 3);
  std::vector<int> ids;
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) ids.push_back(Id());
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 5}));
  dataSet.OnFilterRecord = [](TDataSet&, bool&) {};  // never assigns: accepts everything
  // Refresh reapplies the filter with the new handler.
  dataSet.Refresh();
  EXPECT_EQ(dataSet.RecordCount(), 5);
  // This dataset refuses a filter text.
  EXPECT_THROW(dataSet.SetFilter("ID > 2"), EDatabaseError);
}

}  // namespace
}  // namespace db
