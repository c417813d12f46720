// The table the table benchmarks work on, in our engine and in SQLite: rows of about 150 bytes
// (ID INTEGER, NAME STRING(40), DESCR STRING(100)) with a unique index on ID and an index on NAME.
// Both sides use pages of 4096 bytes, a cache of 1000 pages and a rollback journal; durability is
// switched on or off on both sides alike.
//
// Files go to $ZAVRO_BENCH_DIR, else the current directory.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>

#include "engine/storage/btree/ansi_collation.h"
#include "engine/storage/tables/disk_database_data.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/testing/table_driver.h"
#include "platform/os/memory.h"

namespace bench {

constexpr int kPageSize = 4096;
constexpr int kCachePages = 1000;

inline std::string BenchFile(const std::string& name) {
  const char* dir = std::getenv("ZAVRO_BENCH_DIR");
  return (std::filesystem::path(dir != nullptr ? dir : ".") / name).string();
}

inline void RemoveDatabase(const std::string& name) {
  std::filesystem::remove(name);
  std::filesystem::remove(name + "-journal");
}

struct Row {
  int64_t id;
  std::string name;
  std::string descr;
};

// Row i of a table: ids in insertion order, names in a scrambled order (unique, under the 20
// indexed characters), a description of 100 characters.
inline Row MakeRow(int64_t id, int version = 0) {
  static const char* const kWords[] = {"Koffie", "Thee", "Cappuccino", "Espresso", "Latte", "Croissant",
                                       "Spaghetti", "Tosti", "Soep", "Appeltaart", "Bier", "Water"};
  const uint64_t scrambled = (static_cast<uint64_t>(id) * 2654435761u) % 1000000007u;
  char name[41];
  std::snprintf(name, sizeof name, "%s %010llu", kWords[scrambled % 12], static_cast<unsigned long long>(scrambled));
  std::string descr(100, ' ');
  for (size_t i = 0; i < descr.size(); ++i) descr[i] = static_cast<char>('a' + (id * 7 + version + i) % 26);
  return {id, name, descr};
}

// A row holding only its id: all a search by id needs, as SQLite is given only the id.
inline Row IDRow(int64_t id) { return {id, {}, {}}; }

// Seconds of wall-clock time and of this thread's processor time. On a machine shared with other
// work the processor time is the steadier figure; the wall-clock time also counts waits for the disk.
struct Elapsed {
  double wall = 0;
  double cpu = 0;
};

class Stopwatch {
 public:
  Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(ThreadSeconds()) {}
  Elapsed Read() const {
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(), ThreadSeconds() - cpu_};
  }

 private:
  static double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
};

// The most resident memory a piece of work added to the process, from construction to Read.
class PeakMemory {
 public:
  PeakMemory() {
    os::ResetPeakResidentMemory();
    start_ = os::ResidentMemory();
  }
  double ReadMegabytes() const {
    const uint64_t peak = os::PeakResidentMemory();
    return peak > start_ ? static_cast<double>(peak - start_) / 1e6 : 0;
  }

 private:
  uint64_t start_ = 0;
};

// ---- our engine ----

class EngineTable {
 public:
  // A table in a new database file `file`, or in a new in-memory database when `file` is empty.
  EngineTable(const std::string& file, bool durable) {
    // The engine derives its text order from the locale once per process, at the first text
    // comparison: done here, outside the timed part, as SQLite's statements are prepared outside it.
    dud::CompareAnsiCollated("a", "b", false);
    if (file.empty()) {
      memory_ = std::make_unique<dud::TDUDMemoryDatabaseData>();
      database_ = memory_.get();
    } else {
      RemoveDatabase(file);
      dud::TDUDDiskDatabaseSettings settings;
      settings.PageSize = kPageSize;
      disk_ = std::make_unique<dud::TDUDDiskDatabaseData>(file, settings);
      disk_->CreateDatabase();
      disk_->Pages().SetDurable(durable);
      database_ = disk_.get();
    }
    driver_ = std::make_unique<dud::testing::TableDriver>(*database_);
    dud::TDUDIndexDefs indexes;
    auto pk = std::make_unique<dud::TDUDIndexDef>();
    pk->Name = "PK";
    pk->Columns = {{"ID"}};
    pk->Unique = pk->Primary = true;
    indexes.Add(std::move(pk));
    auto byName = std::make_unique<dud::TDUDIndexDef>();
    byName->Name = "BY_NAME";
    byName->Columns = {{"NAME"}};
    indexes.Add(std::move(byName));
    dud::TDUDConstraintDefs constraints;
    auto primary = std::make_unique<dud::TDUDConstraintDefPrimary>();
    primary->Name = "C_PK";
    primary->SetTarget("PK", -1);
    primary->Columns = {{"ID", -1}};
    constraints.Add(std::move(primary));
    driver_->Create("ITEMS",
                    dud::testing::Defs({dud::TDUDFieldDef("ID", dud::aftInteger), dud::TDUDFieldDef("NAME", dud::aftString, 40),
                                        dud::TDUDFieldDef("DESCR", dud::aftString, 100)}),
                    constraints, indexes);
    if (disk_) disk_->Pages().SetCacheCapacity(kCachePages);
  }
  ~EngineTable() {
    driver_->CloseAll();
    driver_.reset();
    disk_.reset();
  }

  dud::testing::TableDriver& Driver() { return *driver_; }
  dud::TDUDTableData& Table() { return *driver_->table; }
  dud::TDUDCursorState& Cursor() { return driver_->cursor; }
  int32_t Session() const { return driver_->session.SessionID; }

  void Begin() { driver_->session.InTransaction = true; }
  void Commit() {
    driver_->session.InTransaction = false;
    database_->Commit(Session(), false);
  }

  void Insert(const Row& row) {
    driver_->Post([&](uint8_t* record) { Fill(record, row); });
  }
  void Fill(uint8_t* record, const Row& row) {
    driver_->SetInteger(record, 0, row.id);
    dud::SetFieldData(1, driver_->Fields(), row.name.c_str(), record);
    dud::SetFieldData(2, driver_->Fields(), row.descr.c_str(), record);
  }

  dud::TDUDBTreeRecordIndex& Index(const char* name) {
    dud::TDUDBaseIndexManager& indexes = Table().IndexManager();
    return indexes.OpenIndex(indexes.IndexDefs().FindByName(name)->ObjectID);
  }

  // Puts the cursor on the first record whose key in the index is not below the row's (its
  // record read into the cursor's buffer); false when there is none.
  bool Seek(dud::TDUDBTreeRecordIndex& index, const Row& row) {
    std::vector<uint8_t>& key = keyBuffer_;
    key.resize(index.Key().KeySize());
    Fill(driver_->buffer.data(), row);
    index.Key().Build(driver_->buffer.data(), key.data());
    dud::TDUDBTree tree = index.Tree(Session());
    dud::TDUDKeyPath path;
    if (!tree.FindFirstNotBelow(key.data(), path)) return false;
    Cursor().CurrentRecordID = dud::TDUDBTreeRecordIndex::EntryRecordID(tree, path);
    Cursor().AtBOF = Cursor().AtEOF = false;
    return driver_->Move(dud::grmCurrent) == dud::grFound;
  }

  // The used size of the database file in bytes.
  int64_t FileBytes() {
    return static_cast<int64_t>(disk_->Pages().GetTotalPageCount()) * kPageSize;
  }

 private:
  std::unique_ptr<dud::TDUDDiskDatabaseData> disk_;
  std::unique_ptr<dud::TDUDMemoryDatabaseData> memory_;
  dud::TDUDDatabaseData* database_ = nullptr;
  std::unique_ptr<dud::testing::TableDriver> driver_;
  std::vector<uint8_t> keyBuffer_;
};

// ---- SQLite ----

class SqliteTable {
 public:
  // A table in a new database file, or in memory when `file` is empty.
  SqliteTable(const std::string& file, bool durable) : file_(file) {
    if (!file.empty()) RemoveDatabase(file);
    if (sqlite3_open(file.empty() ? ":memory:" : file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open");
    Exec("PRAGMA page_size = " + std::to_string(kPageSize));
    Exec("PRAGMA journal_mode = DELETE");
    Exec("PRAGMA cache_size = " + std::to_string(kCachePages));
    Exec(durable ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
    Exec("CREATE TABLE items (id INTEGER NOT NULL, name TEXT, descr TEXT)");
    Exec("CREATE UNIQUE INDEX pk ON items (id)");
    Exec("CREATE INDEX by_name ON items (name)");
  }
  ~SqliteTable() {
    for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
    if (!file_.empty()) RemoveDatabase(file_);
  }

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error != nullptr ? error : "unknown";
      sqlite3_free(error);
      throw std::runtime_error(message);
    }
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    statements_.push_back(statement);
    return statement;
  }
  // Steps a statement that returns no rows and resets it.
  void Run(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(statement);
  }
  void BindRow(sqlite3_stmt* statement, const Row& row) {
    sqlite3_bind_int64(statement, 1, row.id);
    sqlite3_bind_text(statement, 2, row.name.c_str(), static_cast<int>(row.name.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 3, row.descr.c_str(), static_cast<int>(row.descr.size()), SQLITE_STATIC);
  }
  void Insert(sqlite3_stmt* insert, const Row& row) {
    BindRow(insert, row);
    Run(insert);
  }

  int64_t FileBytes() {
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db_, "PRAGMA page_count", -1, &count, nullptr);
    sqlite3_step(count);
    const int64_t pages = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    return pages * kPageSize;
  }

 private:
  std::string file_;
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

}  // namespace bench
