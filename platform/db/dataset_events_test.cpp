// The orders of events and states that dataset operations produce, and the error events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/dataset_test_support.h"

namespace db {
namespace {

using ::testing::ElementsAreArray;
using testing::DeclareArticles;
using testing::EventLog;

// setup runs before the EventLog attaches, so its events are not recorded. expected must match the
// logged entries exactly and in order, with "state:" entries marking state changes.
struct EventCase {
  const char* name;
  std::function<void(TMemoryRowsDataSet&)> setup;  // runs before recording starts
  std::function<void(TMemoryRowsDataSet&)> action;
  std::vector<std::string> expected;
};

// Starting on the second record leaves records on both sides, so moves in either direction have
// somewhere to go.
void OpenOnSecond(TMemoryRowsDataSet& d) {
  d.Open();
  d.Next();
}

class DataSetEventOrder : public ::testing::TestWithParam<EventCase> {};

// Each case builds a fresh dataset, so no event handler or position carries over from a previous
// case.
TEST_P(DataSetEventOrder, FollowsTheOperationsOrder) {
  const EventCase& c = GetParam();
  TMemoryRowsDataSet dataSet;
  DeclareArticles(dataSet);
  if (c.setup) c.setup(dataSet);
  EventLog log(dataSet);
  c.action(dataSet);
  EXPECT_THAT(log.entries, ElementsAreArray(c.expected)) << c.name;
}

const EventCase kEventCases[] = {
    {"open", nullptr, [](auto& d) { d.Open(); }, {"BeforeOpen", "state:browse", "AfterOpen"}},
    {"open twice does nothing", [](auto& d) { d.Open(); }, [](auto& d) { d.Open(); }, {}},
    {"close", [](auto& d) { d.Open(); }, [](auto& d) { d.Close(); }, {"BeforeClose", "state:inactive", "AfterClose"}},
    {"first", OpenOnSecond, [](auto& d) { d.First(); }, {"BeforeScroll", "AfterScroll"}},
    {"next at the end scrolls nowhere",
     [](auto& d) {
       // MoveBy fires BeforeScroll before checking eof_, so at the end that event is logged while
       // AfterScroll is not, and the call returns 0.
       d.Open();
       d.Last();
     },
     [](auto& d) { EXPECT_EQ(d.MoveBy(1), 0); },
     {"BeforeScroll"}},
    {"edit", OpenOnSecond, [](auto& d) { d.Edit(); }, {"BeforeEdit", "state:edit", "AfterEdit"}},
    {"insert", OpenOnSecond, [](auto& d) { d.Insert(); },
     {"BeforeInsert", "BeforeScroll", "state:insert", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"append", OpenOnSecond, [](auto& d) { d.Append(); },
     {"BeforeInsert", "BeforeScroll", "state:insert", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"edit on an empty dataset inserts",
     [](auto& d) {
       // Deleting until empty makes Edit take its recordCount_ == 0 branch, which is why insert
       // events are expected.
       d.Open();
       while (!d.IsEmpty()) d.Delete();
     },
     [](auto& d) { d.Edit(); },
     {"BeforeInsert", "BeforeScroll", "state:insert", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"post",
     [](auto& d) {
       OpenOnSecond(d);
       d.Edit();
       // Setting a field marks the record modified, so Post reaches InternalPost rather than a
       // cancel path.
       d.FieldByName("NAAM").SetAsString("X");
     },
     [](auto& d) { d.Post(); },
     {"BeforePost", "state:browse", "AfterPost"}},
    {"cancel an edit",
     [](auto& d) {
       OpenOnSecond(d);
       d.Edit();
     },
     [](auto& d) { d.Cancel(); },
     {"BeforeCancel", "state:browse", "AfterCancel"}},
    {"cancel an insert scrolls",
     [](auto& d) {
       OpenOnSecond(d);
       d.Insert();
     },
     [](auto& d) { d.Cancel(); },
     {"BeforeCancel", "BeforeScroll", "state:browse", "AfterCancel", "AfterScroll"}},
    {"delete", OpenOnSecond, [](auto& d) { d.Delete(); },
     {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
    {"delete while inserting cancels",
     [](auto& d) {
       // Delete during an append goes to Cancel, which adds scroll events because the canceled
       // record was an insert.
       OpenOnSecond(d);
       d.Append();
     },
     [](auto& d) { d.Delete(); },
     {"BeforeCancel", "BeforeScroll", "state:browse", "AfterCancel", "AfterScroll"}},
    {"moving off a changed record posts it first",
     [](auto& d) {
       // Next runs CheckBrowseMode before BeforeScroll, so the post events come before the scroll
       // events.
       OpenOnSecond(d);
       d.Edit();
       d.FieldByName("NAAM").SetAsString("X");
     },
     [](auto& d) { d.Next(); },
     {"BeforePost", "state:browse", "AfterPost", "BeforeScroll", "AfterScroll"}},
    {"moving off an unchanged record cancels it",
     [](auto& d) {
       OpenOnSecond(d);
       d.Edit();
     },
     [](auto& d) { d.Next(); },
     {"BeforeCancel", "state:browse", "AfterCancel", "BeforeScroll", "AfterScroll"}},
    {"closing while editing does not post",
     [](auto& d) {
       // Close is expected to discard the change, with no BeforePost or AfterPost logged.
       OpenOnSecond(d);
       d.Edit();
       d.FieldByName("NAAM").SetAsString("X");
     },
     [](auto& d) { d.Close(); },
     {"BeforeClose", "state:inactive", "AfterClose"}},
    {"refresh", OpenOnSecond, [](auto& d) { d.Refresh(); }, {"BeforeRefresh", "AfterRefresh"}},
    {"go to a bookmark", OpenOnSecond,
     [](auto& d) {
       // Jumping to the bookmark of the current record still fires both scroll events, because
       // GotoBookmark only skips empty bookmarks.
       const TBookmark second = d.GetBookmark();
       d.GotoBookmark(second);
     },
     {"BeforeScroll", "AfterScroll"}},
};

INSTANTIATE_TEST_SUITE_P(Operations, DataSetEventOrder, ::testing::ValuesIn(kEventCases));

// The exception from OnNewRecord goes through the catch in EndInsertAppend. That catch cancels the
// insert and resyncs, so the second record (ID 2) is current again and the count is back to 5.
TEST(DataSetEvents, AnExceptionInOnNewRecordUndoesTheInsert) {
  TMemoryRowsDataSet dataSet;
  DeclareArticles(dataSet);
  dataSet.Open();
  dataSet.Next();
  dataSet.OnNewRecord = [](TDataSet&) { throw EDatabaseError("no new records"); };
  EXPECT_THROW(dataSet.Insert(), EDatabaseError);
  EXPECT_EQ(dataSet.State(), dsBrowse);
  EXPECT_EQ(dataSet.FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(dataSet.RecordCount(), 5);
}

// A post that fails on a required field: the error event decides what happens next.
class PostErrorEvent : public ::testing::Test {
 protected:
  // The appended record gets only NAAM, so ID stays empty and Post fails on the required field.
  void SetUp() override {
    DeclareArticles(dataSet);
    dataSet.Open();
    dataSet.Append();
    dataSet.FieldByName("NAAM").SetAsString("F");
  }

  TMemoryRowsDataSet dataSet;
};

// The handler sees daFail as the default action. Leaving it unchanged rethrows the error and keeps
// the dataset in insert with "F" still in NAAM.
TEST_F(PostErrorEvent, FailReRaisesAndKeepsTheUsersValues) {
  int calls = 0;
  dataSet.OnPostError = [&](TDataSet&, EDatabaseError& error, TDataAction& action) {
    ++calls;
    EXPECT_EQ(action, daFail);
    EXPECT_STREQ(error.what(), "TArtikels: Field 'ID' must have a value");
  };
  EXPECT_THROW(dataSet.Post(), EDatabaseError);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(dataSet.State(), dsInsert);
  EXPECT_EQ(dataSet.FieldByName("NAAM").AsString(), "F");
}

// The handler supplies the missing ID and asks for a retry, so CheckOperation runs InternalPost a
// second time and that attempt succeeds.
TEST_F(PostErrorEvent, RetryRunsThePostAgain) {
  dataSet.OnPostError = [](TDataSet& d, EDatabaseError&, TDataAction& action) {
    d.FieldByName("ID").SetAsInteger(6);
    action = daRetry;
  };
  dataSet.Post();
  EXPECT_EQ(dataSet.State(), dsBrowse);
  EXPECT_EQ(dataSet.RecordCount(), 6);
  EXPECT_EQ(dataSet.FieldByName("ID").AsInteger(), 6);  // the posted insert is current
}

// EAbort comes from the handler's daAbort and escapes CheckOperation, so the post never completes
// and the state stays dsInsert.
TEST_F(PostErrorEvent, AbortEndsSilently) {
  dataSet.OnPostError = [](TDataSet&, EDatabaseError&, TDataAction& action) { action = daAbort; };
  EXPECT_THROW(dataSet.Post(), EAbort);
  EXPECT_EQ(dataSet.State(), dsInsert);
}

// Deletes that fail a given number of times, with a database error or with another exception.
class FailingDeletes : public TMemoryRowsDataSet {
 public:
  // failuresLeft counts how many calls fail before deletes go through, and otherFailure picks a
  // std::runtime_error instead of a database error.
  FailingDeletes() { DeclareArticles(*this); }
  int failuresLeft = 0;
  bool otherFailure = false;

 protected:
  void InternalDelete() override {
    if (failuresLeft > 0) {
      --failuresLeft;
      if (otherFailure) throw std::runtime_error("disk gone");
      DatabaseError("Record locked", Name());
    }
    TMemoryRowsDataSet::InternalDelete();
  }
};

// With two failures, the handler is called twice and the third InternalDelete removes the first
// record. The next record, ID 2, becomes current and the count drops from 5 to 4.
TEST(DataSetErrorEvents, RetryRepeatsTheOperationUntilItSucceeds) {
  FailingDeletes dataSet;
  dataSet.Open();
  dataSet.failuresLeft = 2;
  int calls = 0;
  dataSet.OnDeleteError = [&](TDataSet&, EDatabaseError& error, TDataAction& action) {
    ++calls;
    EXPECT_STREQ(error.what(), "TArtikels: Record locked");
    action = daRetry;
  };
  dataSet.Delete();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(dataSet.RecordCount(), 4);
  EXPECT_EQ(dataSet.FieldByName("ID").AsInteger(), 2);
}

// A std::runtime_error is not an EDatabaseError, so CheckOperation lets it pass without asking the
// handler. Nothing is deleted, and the state stays dsBrowse.
TEST(DataSetErrorEvents, OnlyDatabaseErrorsReachThem) {
  FailingDeletes dataSet;
  dataSet.Open();
  dataSet.failuresLeft = 1;
  dataSet.otherFailure = true;
  bool called = false;
  dataSet.OnDeleteError = [&](TDataSet&, EDatabaseError&, TDataAction& action) {
    called = true;
    action = daRetry;
  };
  EXPECT_THROW(dataSet.Delete(), std::runtime_error);
  EXPECT_FALSE(called);
  EXPECT_EQ(dataSet.RecordCount(), 5);
  EXPECT_EQ(dataSet.State(), dsBrowse);
}

// When a name is given, DatabaseError prefixes the message with it and a colon; without one, the
// message stands alone.
TEST(DatabaseError, NamesTheComponentWhenItHasOne) {
  try {
    DatabaseError("Field 'X' not found", "TOrders");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "TOrders: Field 'X' not found");
  }
  try {
    DatabaseError("Record not found");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Record not found");
  }
  // The silent abort is no database error: error events and handlers of those let it pass.
  EXPECT_FALSE((std::is_base_of_v<EDatabaseError, EAbort>));
  EXPECT_THROW(Abort(), EAbort);
}

}  // namespace
}  // namespace db
