// A table dataset on a disk table: appending 100 000 records and walking them (Next until Eof,
// reading three fields), beside the engine cursor alone doing the same work (GetRecord next into
// one buffer, reading the fields' bytes; posting inserts from one buffer) and SQLite doing it on a
// file (prepared INSERTs in one transaction; a prepared SELECT stepping the rows). The dataset's
// time over the cursor's is what the dataset layer itself costs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/dataset/database.h"
#include "engine/dataset/local_cursor.h"
#include "engine/dataset/table_dataset.h"
#include "engine/storage/records/record_buffer.h"
#include "platform/db/field.h"
#include "scratch_file.h"

namespace {

// Every benchmark writes or walks this many rows. SetItemsProcessed multiplies the iteration count
// by it, so rates are per record.
constexpr int kRecords = 100000;

using bench::ScratchFile;

// A database file with the table LINES (ID, ARTICLE, PRICE), connected for the life of the object.
class EngineFile {
 public:
  // file_ is built before this body runs, so its path exists when the database is given it. The
  // table is then created through a local cursor on the database's engine session, before any
  // TDUDTable opens it.
  EngineFile() : database_(nullptr, "BenchDb") {
    database_.SetDatabaseName("bench");
    database_.SetDatabaseFileName(file_.Path());
    database_.CreateDatabase();
    database_.SetConnected(true);
    dud::TDUDFieldDefs fields;
    fields.Add(std::make_unique<dud::TDUDFieldDef>("ID", dud::aftInteger));
    // The width of 20 matches the 21-byte read buffer in BM_CursorWalk: 20 characters plus the
    // terminator.
    fields.Add(std::make_unique<dud::TDUDFieldDef>("ARTICLE", dud::aftString, 20));
    fields.Add(std::make_unique<dud::TDUDFieldDef>("PRICE", dud::aftFloat));
    dud::TDUDLocalCursor(*database_.EngineSession(), "LINES").CreateTable(fields, {}, {});
  }
  // Only names the database and table; the caller opens the table.
  void Prepare(dud::TDUDTable& table) {
    table.SetDatabaseName("bench");
    table.SetTableName("LINES");
  }
  // Fills the table in one transaction. The walk benchmarks call it before their timed loops.
  void Fill() {
    dud::TDUDTable table;
    Prepare(table);
    table.Open();
    database_.StartTransaction();
    Append(table);
    database_.Commit();
  }
  // The three field references are looked up once, so the loop times only Append, the setters and
  // Post. Article text cycles through 500 values, so i = 1234 writes "Artikel 234"; price for i =
  // 3 is 0.75.
  static void Append(dud::TDUDTable& table) {
    db::TField& id = table.FieldByName("ID");
    db::TField& article = table.FieldByName("ARTICLE");
    db::TField& price = table.FieldByName("PRICE");
    for (int i = 0; i < kRecords; ++i) {
      table.Append();
      id.SetAsInteger(i);
      article.SetAsString("Artikel " + std::to_string(i % 500));
      price.SetAsFloat(i * 0.25);
      table.Post();
    }
  }
  dud::TDUDDatabase& Database() { return database_; }
  // A cursor of the database's session on LINES, open with its buffers laid out.
  std::unique_ptr<dud::TDUDLocalCursor> OpenCursor() {
    // InitFieldDefs fills VisibleFieldDefs. The cursor benchmarks index it 0, 1 and 2 for ID,
    // ARTICLE and PRICE, the order in which the constructor defined them.
    auto cursor = std::make_unique<dud::TDUDLocalCursor>(*database_.EngineSession(), "LINES");
    cursor->OpenTable();
    cursor->InitFieldDefs();
    return cursor;
  }

 private:
  // Declared before database_, so it is constructed first and destroyed after the database.
  ScratchFile file_{"bench.dud"};
  dud::TDUDDatabase database_;
};

// A new file is made inside the timed loop, so each iteration starts from an empty table, and the
// time includes creating the file. It runs as a single iteration.
void BM_TableDataSetAppend(benchmark::State& state) {
  for (auto _ : state) {
    EngineFile file;
    dud::TDUDTable table;
    file.Prepare(table);
    table.Open();
    file.Database().StartTransaction();
    EngineFile::Append(table);
    file.Database().Commit();
    // Checks that every posted record arrived.
    if (table.RecordCount() != kRecords) throw std::runtime_error("records lost");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The file is filled and the fields looked up before the loop, so only the walk from First to Eof
// is timed.
void BM_TableDataSetWalk(benchmark::State& state) {
  EngineFile file;
  file.Fill();
  dud::TDUDTable table;
  file.Prepare(table);
  table.Open();
  db::TField& id = table.FieldByName("ID");
  db::TField& article = table.FieldByName("ARTICLE");
  db::TField& price = table.FieldByName("PRICE");
  for (auto _ : state) {
    int64_t sum = 0;
    size_t characters = 0;
    double total = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      sum += id.AsInteger();
      characters += article.AsString().size();
      total += price.AsFloat();
    }
    // Combining the three sums into one value keeps the reads from being optimised away.
    benchmark::DoNotOptimize(sum + static_cast<int64_t>(characters) + static_cast<int64_t>(total));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// One record buffer of a cursor, given back to the engine's memory manager at the end.
class CursorBuffer {
 public:
  // Allocates a buffer and installs it as the cursor's CurrentBuffer. The cursor benchmarks read
  // and write the fields of this buffer.
  explicit CursorBuffer(dud::TDUDLocalCursor& cursor)
      : cursor_(cursor), bytes_(cursor.AllocateRecordBuffer()) {
    cursor_.CurrentBuffer = bytes_;
  }
  // CurrentBuffer is cleared before the buffer is freed, so the cursor is never left holding the
  // freed pointer.
  ~CursorBuffer() {
    cursor_.CurrentBuffer = nullptr;
    cursor_.FreeRecordBuffer(bytes_);
  }
  // Copying is deleted, so the buffer is freed exactly once.
  CursorBuffer(const CursorBuffer&) = delete;
  CursorBuffer& operator=(const CursorBuffer&) = delete;
  uint8_t* Bytes() const { return bytes_; }

 private:
  dud::TDUDLocalCursor& cursor_;
  uint8_t* bytes_;
};

// Does the same work as BM_TableDataSetAppend below the dataset layer. One buffer is filled by
// field position and posted once for each record, inside one transaction.
void BM_CursorAppend(benchmark::State& state) {
  for (auto _ : state) {
    EngineFile file;
    std::unique_ptr<dud::TDUDLocalCursor> cursor = file.OpenCursor();
    const dud::TDUDFieldDefs& fields = cursor->VisibleFieldDefs;
    CursorBuffer buffer(*cursor);
    file.Database().StartTransaction();
    for (int i = 0; i < kRecords; ++i) {
      cursor->InitRecordBuffer(buffer.Bytes(), true);
      const int32_t id = i;
      // The string is local to the loop body, so the pointer from c_str stays alive past
      // PostRecord in the same iteration.
      const std::string article = "Artikel " + std::to_string(i % 500);
      const double price = i * 0.25;
      dud::SetFieldData(0, fields, &id, buffer.Bytes());
      dud::SetFieldData(1, fields, article.c_str(), buffer.Bytes());
      dud::SetFieldData(2, fields, &price, buffer.Bytes());
      cursor->PostRecord(true);
      // Stops the run at the first failed post rather than timing a partial table.
      if (cursor->ResultCode != 0) throw std::runtime_error("insert failed");
    }
    file.Database().Commit();
    if (cursor->GetRecordCount() != kRecords) throw std::runtime_error("records lost");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Reads the three fields of every record straight from the installed buffer, with no dataset in
// between.
void BM_CursorWalk(benchmark::State& state) {
  EngineFile file;
  file.Fill();
  std::unique_ptr<dud::TDUDLocalCursor> cursor = file.OpenCursor();
  const dud::TDUDFieldDefs& fields = cursor->VisibleFieldDefs;
  CursorBuffer buffer(*cursor);
  for (auto _ : state) {
    int64_t sum = 0;
    size_t characters = 0;
    double total = 0;
    cursor->First();
    while (cursor->GetRecord(dud::grmNext) == dud::grFound) {
      int32_t id = 0;
      // Zeroed so that strlen finds a terminator after at most 20 characters.
      char article[21] = {};
      double price = 0;
      dud::GetFieldData(0, fields, &id, buffer.Bytes());
      dud::GetFieldData(1, fields, article, buffer.Bytes());
      dud::GetFieldData(2, fields, &price, buffer.Bytes());
      sum += id;
      characters += std::strlen(article);
      total += price;
    }
    benchmark::DoNotOptimize(sum + static_cast<int64_t>(characters) + static_cast<int64_t>(total));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Throws SQLite's own error message when a call returns another code than expected, for example
// SQLITE_ROW where SQLITE_DONE was expected.
void Check(int result, int expected, sqlite3* db) {
  if (result != expected) throw std::runtime_error(sqlite3_errmsg(db));
}

sqlite3* OpenSqlite(const std::string& path) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db), SQLITE_OK, db);
  // The column types mirror the engine table's ID, ARTICLE and PRICE.
  Check(sqlite3_exec(db, "CREATE TABLE LINES (ID INTEGER, ARTICLE VARCHAR(20), PRICE DOUBLE)", nullptr, nullptr,
                     nullptr),
        SQLITE_OK, db);
  return db;
}

// Prepares the INSERT once and reruns it for every row. BEGIN and COMMIT make all rows one
// transaction, as in the engine benchmarks.
void SqliteAppend(sqlite3* db) {
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO LINES VALUES (?, ?, ?)", -1, &insert, nullptr), SQLITE_OK, db);
  Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK, db);
  for (int i = 0; i < kRecords; ++i) {
    const std::string article = "Artikel " + std::to_string(i % 500);
    sqlite3_bind_int(insert, 1, i);
    // SQLITE_TRANSIENT makes SQLite copy the text, because the string is destroyed at the end of
    // the iteration.
    sqlite3_bind_text(insert, 2, article.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 3, i * 0.25);
    Check(sqlite3_step(insert), SQLITE_DONE, db);
    // Resetting lets the same statement run again with new bindings.
    sqlite3_reset(insert);
  }
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK, db);
  sqlite3_finalize(insert);
}

// Each iteration creates its own file, and the time includes opening it and creating the table.
void BM_SqliteAppend(benchmark::State& state) {
  for (auto _ : state) {
    ScratchFile file("bench.sqlite");
    sqlite3* db = OpenSqlite(file.Path());
    SqliteAppend(db);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The setup and the prepared SELECT lie outside the timed loop. Only stepping through the rows is
// measured.
void BM_SqliteWalk(benchmark::State& state) {
  ScratchFile file("bench.sqlite");
  sqlite3* db = OpenSqlite(file.Path());
  SqliteAppend(db);
  sqlite3_stmt* select = nullptr;
  Check(sqlite3_prepare_v2(db, "SELECT ID, ARTICLE, PRICE FROM LINES", -1, &select, nullptr), SQLITE_OK, db);
  for (auto _ : state) {
    int64_t sum = 0;
    size_t characters = 0;
    double total = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      sum += sqlite3_column_int(select, 0);
      // Copied into a std::string only to count its characters.
      characters += std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 1))).size();
      total += sqlite3_column_double(select, 2);
    }
    // Rewinds the statement, so the next iteration starts from the first row again.
    sqlite3_reset(select);
    benchmark::DoNotOptimize(sum + static_cast<int64_t>(characters) + static_cast<int64_t>(total));
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

// The append benchmarks run once each, since one run already writes all 100000 rows. The walk
// benchmarks below use the library's default iteration count.
BENCHMARK(BM_TableDataSetAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CursorAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TableDataSetWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWalk)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
