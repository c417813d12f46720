// BLOB values written to and read back from an in-memory table, uncompressed and with ZLIB,
// beside SQLite doing the same with an in-memory database: 10 000 values of 1 KB and 100 of 1 MB.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/blobs/compression.h"
#include "engine/storage/blobs/local_blob_stream.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/storage/tables/table_data.h"

namespace {

// Fills each byte with a lowercase letter from (i * 7 + seed + i / 997) % 26, so the pattern
// repeats every 26 bytes and shifts by one letter at each 997-byte boundary. For example, with
// seed 1, byte 0 is 'b', byte 1 is 'i', and byte 997 is 'b'.
std::vector<uint8_t> Value(size_t size, int seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>('a' + (i * 7 + static_cast<size_t>(seed) + i / 997) % 26);
  return bytes;
}

// count, size, algorithm
void BM_EngineBlobs(benchmark::State& state) {
  // The three arguments come from each Args list below, in the order count, size, algorithm.
  const auto count = static_cast<int>(state.range(0));
  const auto size = static_cast<size_t>(state.range(1));
  const auto algorithm = static_cast<uint8_t>(state.range(2));
  // One value is reused for every record, and the read buffer is allocated once, so neither
  // allocation is timed.
  const std::vector<uint8_t> value = Value(size, 1);
  std::vector<uint8_t> read(size);
  // Each iteration builds a fresh database and table, so table creation and teardown are timed
  // along with the writes and reads.
  for (auto _ : state) {
    dud::TDUDMemoryDatabaseData database;
    dud::TDUDSessionData session;
    dud::TDUDCursorState cursor;
    cursor.TableName = "BLOBS";
    cursor.Session = &session;
    dud::TDUDFieldDefs fields;
    auto field = std::make_unique<dud::TDUDFieldDef>("DATA", dud::aftBlob);
    field->BlobCompressionAlgorithm = algorithm;
    // A compression mode of 1 is set only when an algorithm is chosen; uncompressed fields keep
    // mode 0.
    field->BlobCompressionMode = algorithm == dud::kCompressionNone ? 0 : 1;
    fields.Add(std::move(field));
    dud::TDUDTableData& table = database.GetTableData(cursor);
    table.ConnectCursor(cursor);
    table.CreateTable(cursor, fields, {}, {});
    // The record buffer is sized from cursor.RecordSize as it stands after CreateTable.
    std::vector<uint8_t> buffer(static_cast<size_t>(cursor.RecordSize));
    // The cursor keeps a pointer into buffer, which stays alive until the iteration ends.
    cursor.CurrentBuffer = buffer.data();
    for (int i = 0; i < count; ++i) {
      // The record is re-initialised before each insert, so the blob for field 0 is written into a
      // new record.
      dud::InitNewRecord(table.FieldManager().Fields(), buffer.data());
      auto stream = table.OpenBlob(cursor, true, dud::bomWrite, 0);
      stream->Write(value.data(), static_cast<int64_t>(size));
      // The stream's contents are stored into the current record's field 0 before InsertRecord
      // adds the record.
      table.WriteBlob(cursor, 0, *stream);
      table.InsertRecord(cursor);
    }
    // Setting AtBOF makes the first grmNext return the first record.
    cursor.AtBOF = true;
    while (table.GetRecord(cursor, dud::grmNext) == dud::grFound) {
      auto stream = table.OpenBlob(cursor, false, dud::bomRead, 0);
      // Only the length of each value read back is checked, not its bytes. A short read throws and
      // stops the run.
      if (stream->Read(read.data(), static_cast<int64_t>(size)) != static_cast<int64_t>(size))
        throw std::runtime_error("short read");
    }
    // The cursor is disconnected before the database goes out of scope.
    table.DisconnectCursor(cursor);
  }
  // Each value is counted twice, once written and once read: 10000 × 1024 × 2 = 20 480 000 bytes
  // per iteration.
  state.SetBytesProcessed(state.iterations() * count * static_cast<int64_t>(size) * 2);
}

// sqlite3_step reports success as SQLITE_DONE or SQLITE_ROW, so both are accepted along with
// SQLITE_OK.
void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// count, size; SQLite stores BLOBs uncompressed.
void BM_SqliteBlobs(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  // The size is kept as an int because the SQLite blob calls take int lengths; 1 << 20 fits.
  const auto size = static_cast<int>(state.range(1));
  const std::vector<uint8_t> value = Value(static_cast<size_t>(size), 1);
  std::vector<uint8_t> read(static_cast<size_t>(size));
  for (auto _ : state) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(":memory:", &db), db);
    Check(sqlite3_exec(db, "CREATE TABLE BLOBS (DATA BLOB)", nullptr, nullptr, nullptr), db);
    // Without BEGIN and COMMIT, each insert would commit on its own.
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO BLOBS VALUES (?)", -1, &insert, nullptr), db);
    for (int i = 0; i < count; ++i) {
      // SQLITE_STATIC is valid here because value outlives every step of the statement.
      sqlite3_bind_blob(insert, 1, value.data(), size, SQLITE_STATIC);
      Check(sqlite3_step(insert), db);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* select = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT DATA FROM BLOBS", -1, &select, nullptr), db);
    while (sqlite3_step(select) == SQLITE_ROW) {
      if (sqlite3_column_bytes(select, 0) != size) throw std::runtime_error("short read");
      std::memcpy(read.data(), sqlite3_column_blob(select, 0), static_cast<size_t>(size));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
  }
  state.SetBytesProcessed(state.iterations() * count * static_cast<int64_t>(size) * 2);
}

BENCHMARK(BM_EngineBlobs)
    ->Args({10000, 1024, dud::kCompressionNone})
    ->Args({10000, 1024, dud::kCompressionZlib})
    ->Args({100, 1 << 20, dud::kCompressionNone})
    ->Args({100, 1 << 20, dud::kCompressionZlib})
    ->Unit(benchmark::kMillisecond);
// These are the engine benchmark's two counts and sizes, without an algorithm argument.
BENCHMARK(BM_SqliteBlobs)->Args({10000, 1024})->Args({100, 1 << 20})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
