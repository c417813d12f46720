/*
 * Tests the dataset layer's database and session objects: error messages built from engine result
 * codes, the default and named sessions, the built-in MEMORY database, database files, the order
 * in which a closing database closes its clients, automatic databases kept alive by reference
 * count, shared engine handles, file identity through links, and transactions on a file. Several
 * tests share the process-wide session list from Sessions(), where session names are compared
 * without regard to case. Each test builds its own databases and sessions and disconnects them
 * before it ends.
 */
#include "engine/dataset/database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/dataset/engine_error.h"
#include "engine/dataset/local_cursor.h"
#include "engine/dataset/session.h"
#include "engine/dataset/table_dataset.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/table_driver.h"
#include "platform/os/file_system.h"

namespace dud {
namespace {

using testing::CodeOf;

// Runs the action and returns the message of an EDatabaseError it throws, or an empty string when
// it throws nothing; other exception types are not caught here and end the test.
std::string DatabaseErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return {};
}

// Each case pairs a negative result code and the caught text passed with it against the full
// message; an empty caught text keeps the code's own fixed description, while a non-empty one
// appears in its place after the code.
TEST(EngineError, MessagesOfRecordOperationResults) {
  struct Case {
    int32_t code;
    const char* caught;
    const char* message;
  };
  const Case cases[] = {
      {-4, "", "Vorkante Engine Error # -4 Error updating record - record was modified by other process"},
      {-7, "", "Vorkante Engine Error # -7 Error deleting record - record was deleted by other process"},
      {-8, "Constraint unique 'U' violated. Duplicate found. - Native error: 30320",
       "Vorkante Engine Error # -8 Constraint unique 'U' violated. Duplicate found. - Native error: 30320"},
      {-13, "", "Vorkante Engine Error # -13 Table is locked"},
  };
  // ADD_FAILURE after the call flags a code that returned instead of throwing; the catch checks
  // both the code kept in the exception and the text of what().
  for (const Case& c : cases) {
    try {
      RaiseEngineError(c.code, c.caught);
      ADD_FAILURE() << c.code << " raised nothing";
    } catch (const EDUDEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // A result code of 0 raises nothing, and DatabaseError prefixes its message with the component
  // name and a colon.
  EXPECT_NO_THROW(RaiseEngineError(0));
  EXPECT_EQ(DatabaseErrorOf([] { DatabaseError("Missing TableName property", "TParts"); }),
            "TParts: Missing TableName property");
}

TEST(Sessions, DefaultSessionAndNames) {
  TDUDSession& defaultSession = Sessions().DefaultSession();
  EXPECT_EQ(defaultSession.SessionName(), "Default");
  EXPECT_TRUE(defaultSession.IsDefault());
  // FindSession treats the empty name as the default session and matches names without regard to
  // case; GetSession below throws for an unknown name instead of returning null.
  EXPECT_EQ(Sessions().FindSession(""), &defaultSession);
  EXPECT_EQ(Sessions().FindSession("dEfAuLt"), &defaultSession);
  try {
    Sessions().GetSession("Nowhere");
    ADD_FAILURE();
  } catch (const EDUDException& e) {
    EXPECT_STREQ(e.what(), "Invalid session name 'Nowhere' - Native error: 20002");
  }

  // Both sessions have no owner; the second constructor argument is the component name that
  // prefixes error messages, kept apart from the session name set afterwards.
  TDUDSession bar(nullptr, "SessBar");
  bar.SetSessionName("Bar");
  TDUDSession terrace(nullptr, "SessTerras");
  // "BAR" clashes with "Bar" because session names are compared without regard to case.
  EXPECT_EQ(DatabaseErrorOf([&] { terrace.SetSessionName("BAR"); }), "SessTerras: Duplicate session name 'BAR'");
  // A session with no session name cannot be activated.
  EXPECT_EQ(DatabaseErrorOf([&] { TDUDSession unnamed(nullptr, "X"); unnamed.SetActive(true); }),
            "X: Session name missing");
  bar.SetActive(true);
  EXPECT_TRUE(defaultSession.Active());  // activated first
  // Once a session is active its name can no longer change.
  EXPECT_EQ(DatabaseErrorOf([&] { bar.SetSessionName("Other"); }),
            "SessBar: Cannot perform this operation on an active session");
}

// The session list goes at exit, after statics constructed before it; a built-in database that an
// automatic database of the default session still holds must be alive then.
TEST(Sessions, AnAutomaticDatabaseOfABuiltInOneClosesAtExit) {
  // Under the threadsafe style, gtest runs each child in a freshly started copy of the test
  // binary, so statics in the child are built and torn down in their normal order at exit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In each child the table is left open when std::exit runs static destructors; exit code 2 means
  // the table never became active, and a crash during teardown also fails the ExitedWithCode(0)
  // check.
  for (const char* builtIn : {"MEMORY", "TEMP"}) {
    EXPECT_EXIT(
        {
          TDUDTable table;
          table.SetDatabaseName(builtIn);
          table.SetTableName("LEFT_OPEN_AT_EXIT");
          table.FieldDefs().Add("Nummer", db::ftInteger);
          table.CreateTable();
          table.Open();
          std::exit(table.Active() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "")
        << builtIn;
  }
}

TEST(Sessions, AutomaticSessionNames) {
  // The int serves only as an owner whose address the database and both sessions share.
  int form = 0;
  TDUDDatabase database(&form, "Db");
  TDUDSession first(&form, "Session1");
  first.SetAutoSessionName(true);
  // An automatic name starts with the component name and an underscore; rfind from position 0 is a
  // prefix test.
  EXPECT_EQ(first.SessionName().rfind("Session1_", 0), 0u);
  EXPECT_EQ(database.SessionName(), first.SessionName());  // the owner's database follows
  // While the first session names itself automatically, constructing a second session under the
  // same owner throws.
  EXPECT_NE(DatabaseErrorOf([&] { TDUDSession second(&form, "Session2"); }), "");
  // A name cannot be set by hand while automatic naming is on; switching it off first lets the
  // same call succeed below.
  EXPECT_NE(DatabaseErrorOf([&] { first.SetSessionName("Manual"); }), "");
  first.SetAutoSessionName(false);
  first.SetSessionName("Manual");
}

TEST(Database, OpensTheMemoryDatabaseAndRefusesMisuse) {
  TDUDDatabase database(nullptr, "DbMemory");
  // Connecting requires a database name.
  EXPECT_EQ(DatabaseErrorOf([&] { database.SetConnected(true); }), "DbMemory: Database name missing");
  database.SetDatabaseName("MEMORY");
  // The version string is readable before connecting, and the expected value keeps its trailing
  // space.
  EXPECT_EQ(database.CurrentVersion(), "4.90 ");
  EXPECT_EQ(DatabaseErrorOf([&] { database.StartTransaction(); }),
            "DbMemory: Cannot perform this operation on a closed database");
  database.SetConnected(true);
  ASSERT_NE(database.EngineSession(), nullptr);
  // Connecting opens an engine session, whose ID the test expects to be 0 here.
  EXPECT_EQ(database.EngineSession()->SessionID, 0);
  // The database name is locked while the database is open.
  EXPECT_EQ(DatabaseErrorOf([&] { database.SetDatabaseName("OTHER"); }),
            "DbMemory: Cannot perform this operation on an open database");
  // With no transaction open, Commit and Rollback each fail with their own engine code.
  EXPECT_EQ(CodeOf([&] { database.Commit(); }), 20229);
  EXPECT_EQ(CodeOf([&] { database.Rollback(); }), 20292);
  // The in-memory database changes its tables at once: it has nothing to roll back.
  EXPECT_EQ(CodeOf([&] { database.StartTransaction(); }), 20293);
  EXPECT_FALSE(database.InTransaction());

  // The table is made directly through an engine cursor on the database's session; TableExists
  // then finds it under a lower-case name.
  TDUDLocalCursor maker(*database.EngineSession(), "DB_TEST_TABLE");
  maker.CreateTable(testing::Defs({TDUDFieldDef("N", aftInteger)}), {}, {});
  EXPECT_TRUE(database.TableExists("db_test_table"));
  std::vector<std::string> names;
  database.GetTableNames(names);
  EXPECT_NE(std::find(names.begin(), names.end(), "DB_TEST_TABLE"), names.end());
  maker.DeleteTable();
  // Disconnecting releases the engine session, so EngineSession() returns null afterwards.
  database.SetConnected(false);
  EXPECT_EQ(database.EngineSession(), nullptr);
}

TEST(Database, MissingFileIsNotCreated) {
  // The file is removed first, so connecting must fail with the path in the message, leave the
  // database disconnected and not create the file.
  const std::string file = (std::filesystem::temp_directory_path() / "zavro_missing_database.dud").string();
  std::filesystem::remove(file);
  TDUDDatabase database(nullptr, "DbFile");
  database.SetDatabaseName("zavro");
  database.SetDatabaseFileName(file);
  EXPECT_EQ(DatabaseErrorOf([&] { database.SetConnected(true); }),
            "DbFile: Database file '" + file + "' does not exist");
  EXPECT_FALSE(database.Connected());
  EXPECT_FALSE(os::FileExists(file));
}

// A dataset holding a reference, recording when the database closed it.
class FakeClient : public TDUDDatabaseClient {
 public:
  // The log is held by reference, so the vector passed in must outlive the client.
  FakeClient(std::string name, bool query, std::vector<std::string>& log) : name_(std::move(name)), query_(query), log_(log) {}
  bool IsQuery() const override { return query_; }
  // Appends this client's name, so the log shows the order in which the database closed its
  // clients.
  void CloseForDatabase() override { log_.push_back(name_); }

 private:
  std::string name_;
  bool query_;
  std::vector<std::string>& log_;
};

TEST(Database, ClosingClosesQueriesFirstThenTheOthersFromTheEnd) {
  TDUDDatabase database(nullptr, "DbClose");
  database.SetDatabaseName("MEMORY");
  database.SetConnected(true);
  std::vector<std::string> log;
  FakeClient t1("T1", false, log), q1("Q1", true, log), t2("T2", false, log), q2("Q2", true, log);
  // Registered as table, query, table, query; disconnecting closes both queries in registration
  // order, then the other clients from last registered to first, giving Q1, Q2, T2, T1.
  for (TDUDDatabaseClient* client : std::initializer_list<TDUDDatabaseClient*>{&t1, &q1, &t2, &q2})
    database.AddClient(*client);
  database.SetConnected(false);
  EXPECT_EQ(log, (std::vector<std::string>{"Q1", "Q2", "T2", "T1"}));
}

TEST(Database, AutomaticDatabasesLiveWhileReferenced) {
  TDUDSession session(nullptr, "SessAuto");
  session.SetSessionName("Auto");
  // With KeepConnections off, an automatic database is freed when its last reference is closed.
  session.SetKeepConnections(false);
  // No database component carries this name, so OpenDatabase makes one automatically, connects it
  // and activates the session.
  TDUDDatabase& first = session.OpenDatabase("MEMORY");
  EXPECT_TRUE(first.CreatedAutomatically());
  EXPECT_TRUE(first.SilentMode());
  EXPECT_TRUE(first.Connected());
  EXPECT_TRUE(session.Active());
  // The name lookup ignores case, so the second call returns the same database and adds a
  // reference.
  TDUDDatabase& again = session.OpenDatabase("memory");
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(first.ReferenceCount(), 2);
  // The first close only drops the count from 2 to 1, so the database stays registered.
  session.CloseDatabase(first);
  EXPECT_EQ(session.FindDatabase("MEMORY"), &first);
  session.CloseDatabase(first);
  EXPECT_EQ(session.FindDatabase("MEMORY"), nullptr);  // freed with its last reference

  // A database that cannot open is not kept.
  EXPECT_NE(CodeOf([&] { session.OpenDatabase("NOT_A_DATABASE"); }), 0);
  EXPECT_EQ(session.FindDatabase("NOT_A_DATABASE"), nullptr);

  // A component of that name is found before an automatic one is made.
  TDUDDatabase component(nullptr, "DbComponent");
  component.SetSessionName("Auto");
  component.SetDatabaseName("MEMORY");
  // A database component with matching session and database names is returned instead of a new
  // automatic one, and closing it does not disconnect it.
  EXPECT_EQ(&session.OpenDatabase("MEMORY"), &component);
  session.CloseDatabase(component);
  EXPECT_TRUE(component.Connected());  // it keeps its connection
}

TEST(Database, SharedHandles) {
  TDUDDatabase owner(nullptr, "DbOwner"), borrower(nullptr, "DbBorrower");
  for (TDUDDatabase* database : {&owner, &borrower}) {
    database->SetDatabaseName("MEMORY");
    // With both set to share handles, the second database to connect reuses the engine session the
    // first opened.
    database->SetHandleShared(true);
  }
  owner.SetConnected(true);
  borrower.SetConnected(true);
  EXPECT_EQ(borrower.EngineSession(), owner.EngineSession());
  owner.SetConnected(false);
  EXPECT_FALSE(borrower.Connected());  // the borrowed connection went with its owner
}

// A database file: created closed, opened by file name, its tables reached by cursors, and its
// transactions committed or rolled back.
TEST(Database, FilesAreTheSameByIdentityNotByTheCaseOfTheirNames) {
  testing::ScratchDirectory directory;
  // Two files whose names differ in case only, and a second name of the first through a link.
  const std::string lower = directory.File("zavro.dud"), upper = directory.File("Zavro.dud"),
                    link = directory.File("link.dud");
  // Each database lives behind a unique_ptr, so growing the vector never moves a database whose
  // engine session is still in use.
  std::vector<std::unique_ptr<TDUDDatabase>> databases;
  auto connect = [&](const std::string& name, const std::string& file) -> TDUDLocalSession& {
    auto& database = *databases.emplace_back(std::make_unique<TDUDDatabase>(nullptr, "Db" + name));
    database.SetDatabaseName(name);
    database.SetDatabaseFileName(file);
    // Only a file that does not exist yet is created; the link's target already exists, so it is
    // only opened.
    if (!os::FileExists(file)) database.CreateDatabase();
    database.SetConnected(true);
    return *database.EngineSession();
  };
  // Each file gets a table with a distinct name, so the checks below can tell which file a
  // connection reached.
  TDUDLocalCursor(connect("lower", lower), "IN_LOWER").CreateTable(testing::Defs({TDUDFieldDef("NR", aftInteger)}), {}, {});
  TDUDLocalCursor(connect("upper", upper), "IN_UPPER").CreateTable(testing::Defs({TDUDFieldDef("NR", aftInteger)}), {}, {});
  std::filesystem::create_symlink(lower, link);
  TDUDLocalSession& throughLink = connect("link", link);
  // The connection through the link must reach the lower-case file and see only its table, while
  // the upper-case file's connection sees only its own.
  for (const auto& [session, present, absent] :
       {std::tuple{&throughLink, "IN_LOWER", "IN_UPPER"}, {databases[1]->EngineSession(), "IN_UPPER", "IN_LOWER"}}) {
    EXPECT_TRUE(session->TableExists(present)) << present;
    EXPECT_FALSE(session->TableExists(absent)) << absent;
  }
  // Every connection is closed before the databases and the scratch directory are destroyed.
  for (auto& database : databases) database->SetConnected(false);
}

TEST(Database, FileDatabaseWithTransactions) {
  testing::ScratchDirectory directory;
  TDUDDatabase database(nullptr, "DbZavro");
  database.SetDatabaseName("zavro");
  database.SetDatabaseFileName(directory.File("zavro.dud"));
  // CreateDatabase makes the file but leaves the database disconnected.
  database.CreateDatabase();
  EXPECT_FALSE(database.Connected());
  EXPECT_TRUE(os::FileExists(database.DatabaseFileName()));
  database.SetConnected(true);
  TDUDLocalSession& session = *database.EngineSession();

  TDUDLocalCursor maker(session, "ARTIKEL");
  maker.CreateTable(testing::Defs({TDUDFieldDef("NR", aftInteger)}), {}, {});
  // The table is opened under a lower-case name; the lookup ignores case.
  TDUDLocalCursor cursor(session, "artikel");
  cursor.OpenTable();
  // The cursor reads and writes through a buffer of RecordBufferSize bytes owned by the test,
  // which must outlive every use of CurrentBuffer.
  std::vector<uint8_t> buffer(static_cast<size_t>(cursor.RecordBufferSize));
  cursor.CurrentBuffer = buffer.data();
  // Clears the buffer, writes the value into field 0, posts it as a new record and returns the
  // cursor's result code, 0 on success.
  auto insert = [&](int32_t value) {
    cursor.InitRecordBuffer(buffer.data(), true);
    SetFieldData(0, cursor.VisibleFieldDefs, &value, buffer.data());
    cursor.PostRecord(true);
    return cursor.ResultCode;
  };
  ASSERT_EQ(insert(1), 0);

  database.StartTransaction();
  // Transactions do not nest: a second start fails while one is open.
  EXPECT_EQ(DatabaseErrorOf([&] { database.StartTransaction(); }), "DbZavro: Database already in transaction");
  ASSERT_EQ(insert(2), 0);
  // Inside the transaction the cursor already counts the uncommitted row.
  EXPECT_EQ(cursor.GetRecordCount(), 2);
  database.Rollback();
  EXPECT_FALSE(database.InTransaction());
  std::vector<int32_t> afterRollback;
  // First positions before the first record, so each GetRecord(grmNext) steps onto the next row
  // until it stops reporting grFound.
  cursor.First();
  while (cursor.GetRecord(grmNext) == grFound) {
    int32_t value = 0;
    GetFieldData(0, cursor.VisibleFieldDefs, &value, buffer.data());
    afterRollback.push_back(value);
  }
  EXPECT_EQ(afterRollback, (std::vector<int32_t>{1}));
  EXPECT_EQ(cursor.GetRecordCount(), 1);

  database.StartTransaction();
  ASSERT_EQ(insert(3), 0);
  database.Commit();
  // The cursor is closed before disconnecting; reconnecting then reads the committed rows back
  // from the file.
  cursor.CloseTable();
  database.SetConnected(false);

  // The file keeps what was committed.
  database.SetConnected(true);
  TDUDLocalCursor reader(*database.EngineSession(), "ARTIKEL");
  reader.OpenTable();
  std::vector<uint8_t> readBuffer(static_cast<size_t>(reader.RecordBufferSize));
  reader.CurrentBuffer = readBuffer.data();
  std::vector<int32_t> values;
  reader.First();
  while (reader.GetRecord(grmNext) == grFound) {
    int32_t value = 0;
    GetFieldData(0, reader.VisibleFieldDefs, &value, readBuffer.data());
    values.push_back(value);
  }
  EXPECT_EQ(values, (std::vector<int32_t>{1, 3}));
  // Opening a table that does not exist fails with an engine error code.
  EXPECT_EQ(CodeOf([&] { TDUDLocalCursor(*database.EngineSession(), "NOPE").OpenTable(); }), 30396);
}

}  // namespace
}  // namespace dud
