// Table and record locks of a multi-user database. Sessions of one database object share the
// process's opening of the file; a second database object on the same file has an opening of its
// own, whose byte locks conflict with the first one's as another process's would.
#include "engine/storage/locks/table_lock_manager.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/storage/locks/table_lock_types.h"
#include "engine/storage/pages/rollback_journal.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/disk_database_data.h"
#include "engine/storage/tables/disk_table_data.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::Defs;
using testing::FileBytes;
using testing::ScratchDirectory;

constexpr int32_t kConnections = 4;
constexpr RecordID kFirst{7, 1}, kSecond{7, 2};

TDUDDiskDatabaseSettings Settings() {
  TDUDDiskDatabaseSettings settings;
  settings.MaxConnections = kConnections;
  return settings;
}

// A multi-user session of a database object, with a cursor that can connect to a table.
class User {
 public:
  explicit User(TDUDDiskDatabaseData& database, const std::string& tableName = "T") : database_(database) {
    session.MultiUser = true;
    database.ConnectSession(session);
    cursor.TableName = tableName;
    cursor.Session = &session;
  }
  ~User() {
    if (connected_) table().DisconnectCursor(cursor);
    database_.DisconnectSession(session);
  }
  User(const User&) = delete;
  User& operator=(const User&) = delete;

  void Connect(bool exclusive = false) {
    cursor.Exclusive = exclusive;
    table().ConnectCursor(cursor);
    connected_ = true;
  }
  void Disconnect() {
    connected_ = false;
    table().DisconnectCursor(cursor);
  }
  TDUDTableData& table() { return database_.GetTableData(cursor); }
  int32_t id() const { return session.SessionID; }
  bool Lock(int type, int attempts = 1) { return table().LockTable(id(), type, 10, attempts); }
  void Unlock(int type) { table().UnlockTable(id(), type, false, false); }
  bool LockRecord(RecordID record, int attempts = 1) {
    return table().LockRecord(id(), record, 10, attempts);
  }
  bool UnlockRecord(RecordID record) { return table().UnlockRecord(id(), record); }

  TDUDSessionData session;
  TDUDCursorState cursor;

 private:
  TDUDDiskDatabaseData& database_;
  bool connected_ = false;
};

// Inserts a new record of default values as a cursor posts one: the counters first, then the
// record's numbers.
void InsertRecord(User& user) {
  std::vector<uint8_t> record(static_cast<size_t>(user.table().RecordManager()->RecordSize()));
  InitNewRecord(user.table().FieldManager().Fields(), record.data());
  user.cursor.CurrentBuffer = record.data();
  user.table().RefreshSharedCounters(user.id());
  user.table().FieldManager().AssignAutoincValues(user.session, record.data());
  EXPECT_TRUE(user.table().InsertRecord(user.cursor));
  user.cursor.CurrentBuffer = nullptr;
}

class TableLockTest : public ::testing::Test {
 protected:
  TableLockTest() {
    TDUDDiskDatabaseData(name, Settings()).CreateDatabase();
    TDUDDiskDatabaseData maker(name, Settings());
    TDUDSessionData session;
    maker.ConnectSession(session);
    for (const char* tableName : {"T", "U"}) {
      TDUDCursorState cursor;
      cursor.TableName = tableName;
      cursor.Session = &session;
      maker.GetTableData(cursor).CreateTable(cursor, Defs({TDUDFieldDef("N", aftInteger)}), {}, {});
    }
    maker.DisconnectSession(session);
  }

  // Waits of the lock managers are counted instead of slept.
  void CountPauses(TDUDDiskDatabaseData& database) {
    database.LockManager()->SetPause([this](uint32_t) { ++pauses; });
  }
  // The locks file of a table as another process sees it.
  std::unique_ptr<TDUDTableLocksFile> Observe(TDUDDiskDatabaseData& database, const std::string& tableName) {
    auto file = std::make_unique<TDUDTableLocksFile>(database.Pages());
    file->Open(database.TableList().Find(tableName)->LocksPageNo);
    return file;
  }

  ScratchDirectory directory;
  const std::string name = directory.File("locks.dud");
  TDUDDiskDatabaseData here{name, Settings()};
  TDUDDiskDatabaseData there{name, Settings()};
  int pauses = 0;
};

TEST(TableLockTypes, CoverRelationFollowsTheCompatibilityRows) {
  const std::vector<std::vector<int>> covered = {
      {0, 5}, {0, 1, 5}, {0, 2, 5}, {0, 1, 2, 3, 5}, {0, 1, 2, 4, 5}, {0, 5}, {0, 1, 2, 3, 4, 5, 6}};
  for (int held = 0; held < kTableLockTypeCount; ++held) {
    std::vector<int> got;
    for (int requested = 0; requested < kTableLockTypeCount; ++requested)
      if (TableLockCovers(held, requested)) got.push_back(requested);
    EXPECT_EQ(got, covered[static_cast<size_t>(held)]) << "held " << held;
  }
}

TEST_F(TableLockTest, SessionsGetTheirOwnSlotsAndModesCannotMix) {
  User a(here), b(here), c(there);
  EXPECT_EQ(a.id(), 0);
  EXPECT_EQ(b.id(), 1);
  EXPECT_EQ(c.id(), 2);  // the other process skips the slots taken here
  TDUDSessionData single;
  EXPECT_EQ(CodeOf([&] { here.ConnectSession(single); }), 20235);
  {
    User d(there);
    EXPECT_EQ(d.id(), 3);
    TDUDSessionData fifth;
    fifth.MultiUser = true;
    EXPECT_EQ(CodeOf([&] { here.ConnectSession(fifth); }), 20094);
  }
  User e(here);
  EXPECT_EQ(e.id(), 3);  // given back when d left
}

// Every pair of a held and a requested lock, asked for by another session of the same process
// and by a session of another process, against the compatibility table.
TEST_F(TableLockTest, RequestsFollowTheCompatibilityTableInAndBetweenProcesses) {
  User a(here), b(here), c(there);
  a.Connect();  // open locks: they block only exclusive requests, which every held type blocks
  c.Connect();
  for (int held = ltOpen; held <= ltWrite; ++held)
    for (int requested = ltOpen; requested <= ltExclusive; ++requested) {
      if (requested == ltRecord) continue;
      SCOPED_TRACE("held " + std::to_string(held) + " requested " + std::to_string(requested));
      ASSERT_TRUE(a.Lock(held));
      const bool expected = !TableLockBlocks(held, requested);
      EXPECT_EQ(b.Lock(requested), expected);
      if (expected) b.Unlock(requested);
      EXPECT_EQ(c.Lock(requested), expected);
      if (expected) c.Unlock(requested);
      a.Unlock(held);
    }
}

TEST_F(TableLockTest, RepeatedAndCoveredLocksTouchTheFileOnce) {
  User a(here), b(here), c(there);
  a.Connect();
  c.Connect();
  std::unique_ptr<TDUDTableLocksFile> seen = Observe(there, "T");

  ASSERT_TRUE(a.Lock(ltRead));
  ASSERT_TRUE(a.Lock(ltRead));
  EXPECT_TRUE(seen->IsTableByteLocked(a.id(), ltRead));
  a.Unlock(ltRead);
  EXPECT_TRUE(seen->IsTableByteLocked(a.id(), ltRead));
  EXPECT_FALSE(c.Lock(ltWrite));
  a.Unlock(ltRead);
  EXPECT_FALSE(seen->IsTableByteLocked(a.id(), ltRead));
  EXPECT_EQ(CodeOf([&] { a.Unlock(ltRead); }), 20202);
  EXPECT_TRUE(a.table().LockTable(a.id(), ltRead, 0, 1));
  a.table().UnlockTable(a.id(), ltRead, true, false);
  a.table().UnlockTable(a.id(), ltRead, false, true);  // not held: nothing to do

  // A write lock implies the read lock: no byte for it, and others' reads wait.
  ASSERT_TRUE(a.Lock(ltWrite));
  ASSERT_TRUE(a.Lock(ltRead));
  EXPECT_FALSE(seen->IsTableByteLocked(a.id(), ltRead));
  EXPECT_TRUE(seen->IsTableByteLocked(a.id(), ltWrite));
  CountPauses(here);
  EXPECT_FALSE(b.Lock(ltRead, 3));
  EXPECT_EQ(pauses, 2);
  EXPECT_FALSE(c.Lock(ltRead));
  // The read lock outlives the write lock that implied it: it takes its own byte then.
  a.Unlock(ltWrite);
  EXPECT_TRUE(seen->IsTableByteLocked(a.id(), ltRead));
  EXPECT_FALSE(c.Lock(ltWrite));
  EXPECT_TRUE(b.Lock(ltRead));
  EXPECT_TRUE(c.Lock(ltRead));
  a.Unlock(ltRead);
  EXPECT_FALSE(seen->IsTableByteLocked(a.id(), ltRead));
}

TEST_F(TableLockTest, EditAndTransactionWriteLocks) {
  User a(here), b(here), c(there);
  a.Connect();
  c.Connect();
  ASSERT_TRUE(a.Lock(ltEdit));
  EXPECT_FALSE(a.Lock(ltEdit));  // one record edit per session and table
  EXPECT_TRUE(b.Lock(ltEdit));
  EXPECT_TRUE(c.Lock(ltTransactionWrite));  // others' edit locks do not keep a transaction out
  EXPECT_FALSE(b.Lock(ltTransactionWrite));
  EXPECT_FALSE(b.Lock(ltWrite));
  c.Unlock(ltTransactionWrite);
  ASSERT_TRUE(b.Lock(ltTransactionWrite));
  EXPECT_FALSE(c.Lock(ltTransactionWrite));
  b.Unlock(ltTransactionWrite);
  ASSERT_TRUE(b.Lock(ltWrite));
  EXPECT_FALSE(c.Lock(ltTransactionWrite));
}

TEST_F(TableLockTest, ExclusiveHolderKeepsEveryoneOff) {
  User a(here), b(here), c(there);
  a.Connect(true);
  EXPECT_TRUE(a.Lock(ltRead));  // implied
  EXPECT_TRUE(a.LockRecord(kFirst));
  EXPECT_FALSE(b.Lock(ltOpen));
  EXPECT_FALSE(b.LockRecord(kSecond));
  CountPauses(there);
  EXPECT_EQ(CodeOf([&] { c.Connect(); }), 20209);
  EXPECT_EQ(pauses, 49);
  EXPECT_EQ(CodeOf([&] { c.Connect(true); }), 20208);
  EXPECT_TRUE(a.UnlockRecord(kFirst));
  a.Unlock(ltRead);
  a.Disconnect();
  c.Connect();
  CountPauses(here);
  EXPECT_EQ(CodeOf([&] { b.Connect(true); }), 20208);
}

// Deleting, emptying and renaming a table need it to themselves: another process with the
// table open refuses them, and nothing changes.
TEST_F(TableLockTest, SchemaChangesWaitForOtherProcessesToLeaveTheTable) {
  User a(here), c(there);
  c.Connect();
  CountPauses(here);
  EXPECT_EQ(CodeOf([&] { a.table().DeleteTable(a.id(), false); }), 20208);
  EXPECT_EQ(CodeOf([&] { a.table().EmptyTable(a.id()); }), 20208);
  EXPECT_EQ(CodeOf([&] { a.table().RenameTable("V", a.id()); }), 20208);
  EXPECT_TRUE(here.TableExists("T"));
  EXPECT_FALSE(here.TableExists("V"));
  c.Disconnect();
  a.table().RenameTable("V", a.id());
  EXPECT_TRUE(here.TableExists("V"));
}

TEST_F(TableLockTest, RecordLocks) {
  User a(here), b(here), c(there);
  a.Connect();
  c.Connect();
  ASSERT_TRUE(a.LockRecord(kFirst));
  EXPECT_FALSE(a.LockRecord(kSecond));  // one record per table
  EXPECT_FALSE(b.LockRecord(kFirst));
  EXPECT_FALSE(c.LockRecord(kFirst));
  ASSERT_TRUE(b.LockRecord(kSecond));
  EXPECT_FALSE(c.LockRecord(kSecond));
  EXPECT_FALSE(c.Lock(ltExclusive));  // record locks keep exclusive requests out
  EXPECT_TRUE(a.UnlockRecord(kFirst));
  EXPECT_FALSE(a.UnlockRecord(kFirst));
  // The id stays written beside the released byte; only the byte counts.
  EXPECT_TRUE(c.LockRecord(kFirst));
  EXPECT_FALSE(a.LockRecord(kSecond));
  CountPauses(here);
  EXPECT_FALSE(a.table().LockRecord(a.id(), kFirst, 25, 4));
  EXPECT_EQ(pauses, 3);
}

TEST_F(TableLockTest, LeavingSessionGivesBackItsLocks) {
  User c(there);
  c.Connect();
  int32_t leftSlot = -1;
  {
    User a(here);
    leftSlot = a.id();
    a.Connect();
    ASSERT_TRUE(a.Lock(ltWrite));
    ASSERT_TRUE(a.LockRecord(kFirst));
    EXPECT_FALSE(c.Lock(ltRead));
    a.Disconnect();
  }
  EXPECT_TRUE(c.Lock(ltRead));
  EXPECT_TRUE(c.LockRecord(kFirst));
  User again(here);
  EXPECT_EQ(again.id(), leftSlot);
  again.Connect();
  EXPECT_TRUE(again.LockRecord(kSecond));  // nothing left over from the slot's last session
}

// Session a of this process in a transaction on T and, through a second cursor, on U, having
// changed a page of the file; c, of another process, has a cursor on U.
struct TransactionOnTwoTables {
  TransactionOnTwoTables(TDUDDiskDatabaseData& here, TDUDDiskDatabaseData& there)
      : a(here, "T"), c(there, "U") {
    a.Connect();
    c.Connect();
    onU.TableName = "U";
    onU.Session = &a.session;
    u = &here.GetTableData(onU);
    u->ConnectCursor(onU);
    EXPECT_TRUE(a.Lock(ltTransactionWrite));
    EXPECT_TRUE(u->LockTable(a.id(), ltTransactionWrite, 0, 1));
    TDUDPage& page = here.Pages().AllocatePage(a.id(), ptTableRecord);
    page.Dirty = true;
    here.Pages().ReleasePage(page);
  }
  ~TransactionOnTwoTables() { u->DisconnectCursor(onU); }
  TransactionOnTwoTables(const TransactionOnTwoTables&) = delete;
  TransactionOnTwoTables& operator=(const TransactionOnTwoTables&) = delete;

  User a, c;
  TDUDCursorState onU;
  TDUDTableData* u = nullptr;
};

// A transaction's commit first takes write locks on the tables it changed; when one is refused
// nothing is applied, the write locks taken for it go again and the transaction goes on.
TEST_F(TableLockTest, CommitEscalatesToWriteLocksOrAppliesNothing) {
  TransactionOnTwoTables transaction(here, there);
  User& a = transaction.a;
  User& c = transaction.c;
  std::unique_ptr<TDUDTableLocksFile> seenT = Observe(there, "T");
  ASSERT_TRUE(c.Lock(ltRead));
  CountPauses(here);
  const std::vector<uint8_t> before = FileBytes(name);
  EXPECT_EQ(CodeOf([&] { here.Commit(a.id(), false); }), 20233);
  EXPECT_EQ(pauses, TDUDDatabaseTableLockManager::kCommitLockAttempts - 1);
  EXPECT_EQ(FileBytes(name), before);
  EXPECT_FALSE(seenT->IsTableByteLocked(a.id(), ltWrite));
  EXPECT_TRUE(seenT->IsTableByteLocked(a.id(), ltTransactionWrite));

  c.Unlock(ltRead);
  here.Commit(a.id(), false);
  EXPECT_NE(FileBytes(name), before);
  EXPECT_FALSE(seenT->IsTableByteLocked(a.id(), ltWrite));
  EXPECT_FALSE(seenT->IsTableByteLocked(a.id(), ltTransactionWrite));
  EXPECT_TRUE(c.Lock(ltWrite));
}

// A rollback gives back every lock of the transaction even when one of them cannot be given back
// (another process keeps that table's locks file busy), and drops the changes all the same; the
// failure is reported afterwards.
TEST_F(TableLockTest, RollbackGivesBackEveryLockItCanAndDropsTheChanges) {
  TransactionOnTwoTables transaction(here, there);
  std::unique_ptr<TDUDTableLocksFile> seenT = Observe(there, "T"), seenU = Observe(there, "U");
  ASSERT_TRUE(seenT->TryLockFile());
  CountPauses(here);
  const int32_t id = transaction.a.id();
  EXPECT_EQ(CodeOf([&] { here.Rollback(id); }), 20204);
  EXPECT_FALSE(seenU->IsTableByteLocked(id, ltTransactionWrite));
  EXPECT_FALSE(here.Pages().HasChanges(id));
  seenT->UnlockFile();
}

// Records another process committed count here as well, and its auto-increment values go on.
TEST_F(TableLockTest, OtherProcessesCommittedRecordsAreCounted) {
  {
    User maker(here, "A");
    maker.table().CreateTable(maker.cursor, Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("N", aftInteger)}),
                              {}, {});
  }
  User a(here, "A"), b(there, "A");
  a.Connect();
  b.Connect();
  InsertRecord(a);
  InsertRecord(a);
  EXPECT_EQ(b.table().GetRecordCount(b.cursor), 2);
  InsertRecord(b);
  EXPECT_EQ(b.table().GetLastAutoincValue(b.session, 0), 3);
  EXPECT_EQ(a.table().GetRecordCount(a.cursor), 3);
  InsertRecord(a);
  EXPECT_EQ(a.table().GetLastAutoincValue(a.session, 0), 4);
}

// A process that died before its commit was settled leaves its journal behind; the next read of
// another process that has the file open rolls it back first, so the commit is gone as a whole.
TEST_F(TableLockTest, ACommitWhoseWriterDiedIsUndoneBeforeTheNextRead) {
  {
    User maker(here, "A");
    maker.table().CreateTable(maker.cursor, Defs({TDUDFieldDef("N", aftInteger)}), {}, {});
  }
  User a(here, "A"), b(there, "A");
  a.Connect();
  b.Connect();
  InsertRecord(a);
  const std::string before = directory.File("before.dud");
  std::filesystem::copy_file(name, before);
  InsertRecord(b);
  ASSERT_EQ(a.table().GetRecordCount(a.cursor), 2);
  {
    // The journal b's commit would have left had its process died just before emptying it.
    os::File image;
    image.Open(before, os::FileAccess::Read, os::FileShare::DenyNone);
    TDUDRollbackJournal journal(name);
    journal.Begin(image.Size(), TDUDJournalOwner::Read(image, 0));
    journal.Protect(0, image, 0, static_cast<uint32_t>(image.Size()));
    journal.Sync();
  }
  EXPECT_EQ(a.table().GetRecordCount(a.cursor), 1);
  InsertRecord(a);
  EXPECT_EQ(b.table().GetRecordCount(b.cursor), 2);
}

// At the end of a transaction a record still being edited keeps its table edit-locked.
TEST_F(TableLockTest, TransactionEndKeepsEditLocksOfRecordsBeingEdited) {
  User a(here), c(there);
  a.Connect();
  c.Connect();
  std::unique_ptr<TDUDTableLocksFile> seen = Observe(there, "T");
  ASSERT_TRUE(a.Lock(ltTransactionWrite));
  ASSERT_TRUE(a.LockRecord(kFirst));
  here.Rollback(a.id());
  EXPECT_FALSE(seen->IsTableByteLocked(a.id(), ltTransactionWrite));
  EXPECT_TRUE(seen->IsTableByteLocked(a.id(), ltEdit));
  EXPECT_FALSE(c.Lock(ltExclusive));
  EXPECT_FALSE(c.LockRecord(kFirst));
  EXPECT_TRUE(a.UnlockRecord(kFirst));
  a.Unlock(ltEdit);
}

// A record still being edited whose edit lock another session's transaction refuses: the commit
// has applied its changes and says so, keeping the transaction's locks, which a second commit
// gives back once the edit lock can be had.
TEST_F(TableLockTest, ACommitThatCannotGiveBackItsLocksSaysItCommitted) {
  User a(here), c(there, "U");
  a.Connect();
  c.Connect();
  CountPauses(here);
  TDUDCursorState onU;
  onU.TableName = "U";
  onU.Session = &a.session;
  TDUDTableData& u = here.GetTableData(onU);
  u.ConnectCursor(onU);
  ASSERT_TRUE(a.Lock(ltTransactionWrite));
  ASSERT_TRUE(u.LockRecord(a.id(), kFirst, 10, 1));
  ASSERT_TRUE(c.Lock(ltTransactionWrite));
  const std::string message = testing::MessageOf([&] { here.Commit(a.id(), false); });
  EXPECT_NE(message.find("committed"), std::string::npos) << message;
  std::unique_ptr<TDUDTableLocksFile> seen = Observe(there, "T");
  EXPECT_TRUE(seen->IsTableByteLocked(a.id(), ltTransactionWrite));
  c.Unlock(ltTransactionWrite);
  here.Commit(a.id(), false);
  EXPECT_FALSE(seen->IsTableByteLocked(a.id(), ltTransactionWrite));
  EXPECT_TRUE(u.UnlockRecord(a.id(), kFirst));
  u.UnlockTable(a.id(), ltEdit, false, false);
  u.DisconnectCursor(onU);
}

// Runs `work` in a forked process (operating-system locks of another process are what it
// meets there) and returns its exit status; the child leaves by _exit, never through the tests'
// teardown.
int InChild(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    int status = 90;
    try {
      status = work();
    } catch (...) {
      status = 91;
    }
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In the child: 0 when connecting in the given mode gives what is expected.
int ConnectionOutcome(const std::string& name, bool multiUser, int32_t expectedCode, bool expectReadOnly) {
  TDUDDiskDatabaseData database(name, Settings());
  TDUDSessionData session;
  session.MultiUser = multiUser;
  if (CodeOf([&] { database.ConnectSession(session); }) != expectedCode) return 1;
  if (expectedCode != 0) return 0;
  const bool readOnly = database.ReadOnly();
  const bool refusesChanges = CodeOf([&] {
                                TDUDPage& page =
                                    database.Pages().AllocatePage(session.SessionID, ptTableRecord);
                                database.Pages().ReleasePage(page);
                                database.Pages().CancelChanges(session.SessionID);
                              }) != 0;
  database.DisconnectSession(session);
  return readOnly == expectReadOnly && refusesChanges == expectReadOnly ? 0 : 2;
}

TEST(SessionSlots, ProcessesShareTheSlotsOrOneTakesThemAll) {
  ScratchDirectory directory;
  const std::string name = directory.File("one.dud");
  TDUDDiskDatabaseSettings settings = Settings();
  settings.MaxConnections = 1;
  TDUDDiskDatabaseData(name, settings).CreateDatabase();
  TDUDDiskDatabaseData database(name, settings);
  {
    TDUDSessionData session;
    session.MultiUser = true;
    database.ConnectSession(session);
    EXPECT_EQ(database.MaxConnections(), 1);
    EXPECT_EQ(InChild([&] { return ConnectionOutcome(name, true, 20094, false); }), 0);
    EXPECT_EQ(InChild([&] { return ConnectionOutcome(name, false, 0, true); }), 0);
    database.DisconnectSession(session);
  }
  {
    TDUDSessionData session;
    database.ConnectSession(session);
    EXPECT_FALSE(database.ReadOnly());
    EXPECT_EQ(InChild([&] { return ConnectionOutcome(name, true, 20094, false); }), 0);
    EXPECT_EQ(InChild([&] { return ConnectionOutcome(name, false, 0, true); }), 0);
    database.DisconnectSession(session);
  }
  EXPECT_EQ(InChild([&] { return ConnectionOutcome(name, true, 0, false); }), 0);
  EXPECT_EQ(InChild([&] { return ConnectionOutcome(name, false, 0, false); }), 0);
}

}  // namespace
}  // namespace dud
