/*
 * Tests the temporary engine. Record stores move to a file once a memory limit set at table
 * creation is passed, and records read back intact across that boundary. Temporary tables only
 * accept appends. A BLOB field keeps its latest written value. The temporary page manager sends
 * pages past its limit to the store. Temporary files disappear however the process ends. The TEMP
 * database owns and deletes its tables.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/storage/blobs/compression.h"
#include "engine/storage/blobs/local_blob_stream.h"
#include "engine/storage/memory_manager.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/temporary_database_data.h"
#include "engine/storage/tables/temporary_table_data.h"
#include "engine/testing/error_capture.h"

namespace dud {
namespace {

using testing::CodeOf;

// Holds the process's memory manager to a limit while it lives, so that the temporary engine
// sizes its in-memory parts small.
class MemoryLimit {
 public:
  // The limit is set to what is already allocated plus `bytes`, so the engine sees only `bytes` of
  // headroom.
  explicit MemoryLimit(uint64_t bytes) : previous_(MemoryManager().MemoryLimit()) {
    MemoryManager().SetMemoryLimit(static_cast<uint64_t>(MemoryManager().AllocatedBytes()) + bytes);
  }
  ~MemoryLimit() { MemoryManager().SetMemoryLimit(previous_); }

 private:
  uint64_t previous_;
};

class TemporaryTable : public ::testing::Test {
 protected:
  TDUDTemporaryTableData& Create(bool inMemory, const std::string& name = "RESULT") {
    TDUDFieldDefs fields;
    fields.Add(std::make_unique<TDUDFieldDef>("N", aftLargeInt));
    fields.Add(std::make_unique<TDUDFieldDef>("TEXT", aftString, 80));
    auto memo = std::make_unique<TDUDFieldDef>("NOTE", aftMemo);
    memo->BlobCompressionAlgorithm = kCompressionZlib;
    memo->BlobCompressionMode = 6;
    fields.Add(std::move(memo));
    cursor.TableName = name;
    cursor.Session = &session;
    // The cursor must be connected before CreateTable, because CreateTable sets RecordSize on it;
    // RecordSize then sizes the buffer.
    table = static_cast<TDUDTemporaryTableData*>(&database.CreateTemporaryTable(cursor, inMemory));
    table->ConnectCursor(cursor);
    table->CreateTable(cursor, fields, {}, {});
    buffer.assign(static_cast<size_t>(cursor.RecordSize), 0);
    cursor.CurrentBuffer = buffer.data();
    return *table;
  }
  const TDUDFieldDefs& Fields() const { return table->FieldManager().Fields(); }
  void Insert(int64_t n) {
    InitNewRecord(Fields(), buffer.data());
    SetFieldData(0, Fields(), &n, buffer.data());
    const std::string text = "row " + std::to_string(n);
    SetFieldData(1, Fields(), text.c_str(), buffer.data());
    ASSERT_TRUE(table->InsertRecord(cursor));
  }
  int64_t N() {
    int64_t n = -1;
    GetFieldData(0, Fields(), &n, buffer.data());
    return n;
  }
  std::string Text() {
    char text[81] = {};
    GetFieldData(1, Fields(), text, buffer.data());
    return text;
  }

  TDUDTemporaryDatabaseData database;
  TDUDSessionData session;
  TDUDCursorState cursor;
  std::vector<uint8_t> buffer;
  TDUDTemporaryTableData* table = nullptr;
};

TEST_F(TemporaryTable, AHundredThousandRecordsSpillToTheFileAndReadBackIntact) {
  {
    // The limit lasts only while Create runs, yet the InMemoryLimit checks below still pass, so
    // the in-memory size is fixed when the table is created.
    MemoryLimit limit(1 << 20);  // a tenth of it holds about a thousand records
    Create(false);
  }
  ASSERT_GT(table->Records()->InMemoryLimit(), 0);
  ASSERT_LT(table->Records()->InMemoryLimit(), 5000);
  constexpr int64_t kCount = 100000;
  for (int64_t n = 0; n < kCount; ++n) Insert(n * 3);
  EXPECT_TRUE(table->Records()->HasFile());
  EXPECT_EQ(table->GetRecordCount(cursor), kCount);

  // With AtBOF set, grmNext starts from the first record.
  cursor.AtBOF = true;
  int64_t seen = 0;
  while (table->GetRecord(cursor, grmNext) == grFound) {
    ASSERT_EQ(N(), seen * 3);
    ASSERT_EQ(Text(), "row " + std::to_string(seen * 3));
    ++seen;
  }
  EXPECT_EQ(seen, kCount);
  // Backwards across the boundary between memory and file, and by record number.
  cursor.AtBOF = false;
  // With AtEOF set, grmPrior starts from the last record.
  cursor.AtEOF = true;
  for (int64_t n = kCount - 1; n >= kCount - 5; --n) {
    ASSERT_EQ(table->GetRecord(cursor, grmPrior), grFound);
    EXPECT_EQ(N(), n * 3);
  }
  // Record numbers count from 1 and record k holds (k-1)*3, so record 1 holds 0. These four
  // numbers straddle the last record held in memory.
  const int64_t boundary = table->Records()->InMemoryLimit();
  for (int64_t recNo : {boundary - 1, boundary, boundary + 1, boundary + 2}) {
    table->SetRecNo(cursor, recNo);
    ASSERT_EQ(table->GetRecord(cursor, grmCurrent), grFound);
    EXPECT_EQ(N(), (recNo - 1) * 3);
    EXPECT_EQ(table->GetRecNo(cursor), recNo);
  }
}

TEST_F(TemporaryTable, IsOnlyAppendedToAndNumbersRecordsFromOne) {
  Create(true);
  EXPECT_EQ(table->GetRecord(cursor, grmNext), grEOF);
  for (int64_t n = 10; n < 15; ++n) Insert(n);
  // A table created in memory reports -1 here.
  EXPECT_EQ(table->Records()->InMemoryLimit(), -1);
  // SetRecNo clamps 0 up to 1, so both numbers land on the first record, which holds 10.
  for (int64_t recNo : {int64_t{0}, int64_t{1}}) {
    table->SetRecNo(cursor, recNo);
    ASSERT_EQ(table->GetRecord(cursor, grmCurrent), grFound);
    EXPECT_EQ(N(), 10);
  }
  // The table only accepts appends, so update and delete return false.
  EXPECT_FALSE(table->UpdateRecord(cursor));
  EXPECT_FALSE(table->DeleteRecord(cursor));
  EXPECT_EQ(table->GetRecordCount(cursor), 5);
  table->SetRecNo(cursor, 4);
  // From record 4 (holding 13), the next record is the last one, holding 14, and then the end
  // comes.
  EXPECT_EQ(table->GetRecord(cursor, grmNext), grFound);
  EXPECT_EQ(N(), 14);
  EXPECT_EQ(table->GetRecord(cursor, grmNext), grEOF);
  table->EmptyTable(session.SessionID);
  EXPECT_EQ(table->GetRecordCount(cursor), 0);
}

TEST_F(TemporaryTable, BlobValuesAreAppendedToTheStoreAndTheRecordNamesTheLatest) {
  Create(false);
  // The first value, 2 MiB, pushes the store into its file. The second is written after it, and
  // the record keeps only the second.
  const std::vector<uint8_t> first(2 * 1048576, 'a');  // the store moves to its file
  std::vector<uint8_t> second(300000);
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(i % 251);
  InitNewRecord(Fields(), buffer.data());
  for (const std::vector<uint8_t>* value : {&first, static_cast<const std::vector<uint8_t>*>(&second)}) {
    auto stream = table->OpenBlob(cursor, true, bomWrite, 2);
    stream->Write(value->data(), static_cast<int64_t>(value->size()));
    table->WriteBlob(cursor, 2, *stream);
  }
  ASSERT_TRUE(table->InsertRecord(cursor));
  table->SetRecNo(cursor, 1);
  ASSERT_EQ(table->GetRecord(cursor, grmCurrent), grFound);
  auto stream = table->OpenBlob(cursor, false, bomRead, 2);
  std::vector<uint8_t> read(static_cast<size_t>(stream->Size()));
  stream->Read(read.data(), stream->Size());
  EXPECT_TRUE(read == second);
  // A stream opened with bomRead refuses writes with 10115.
  EXPECT_EQ(CodeOf([&] { stream->Write("x", 1); }), 10115);
}

TEST(TemporaryPageManager, PagesPastTheLimitGoToTheFile) {
  MemoryLimit limit(40 * 4096 * 10);  // about 40 pages in memory
  TDUDTemporaryPageManager pages(false);
  const int64_t inMemory = pages.InMemoryLimit();
  ASSERT_GT(inMemory, 0);
  std::vector<int32_t> numbers;
  // The loop allocates ten pages more than the memory limit allows, and each page is filled with a
  // byte derived from its number (number*7, cut to 8 bits).
  for (int64_t i = 0; i < inMemory + 10; ++i) {
    TDUDPage& page = pages.AllocatePage(0, ptTableIndex);
    std::fill(page.Data(), page.Data() + page.DataSize(), static_cast<uint8_t>(page.PageNo() * 7));
    numbers.push_back(page.PageNo());
    pages.ReleasePage(page);
  }
  pages.ApplyChanges(0);
  EXPECT_TRUE(pages.HasFile());
  // With no cache left, every read goes to the store.
  pages.SetCacheCapacity(0);  // every read below comes from the store
  for (int32_t number : numbers) {
    TDUDPage& page = pages.GetPage(0, number, ptTableIndex);
    EXPECT_EQ(page.Data()[4095], static_cast<uint8_t>(number * 7)) << number;
    pages.ReleasePage(page);
  }
  pages.FreePage(0, numbers.back());
  pages.ApplyChanges(0);
  EXPECT_EQ(pages.AllocatedPageCount(), static_cast<int32_t>(numbers.size()) - 1);
  // After the free is applied, the page count drops by one and reading the freed page raises
  // 10396.
  EXPECT_EQ(CodeOf([&] { pages.GetPage(0, numbers.back(), ptTableIndex); }), 10396);
}

// The temporary files of a process that ends, however it ends, are gone from the directory.
TEST(TemporaryFiles, DisappearWhenTheProcessEnds) {
  char pattern[] = "/tmp/DUDtest_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  // The child either leaves through _exit, which runs no destructors or atexit handlers, or is
  // killed with SIGKILL. Either way, files that disappear cannot rely on cleanup code running.
  for (bool killed : {false, true}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("TMPDIR", directory.c_str(), 1);
      TDUDTemporaryStream stream(false);
      // Twice the spill threshold pushes the stream into a file in TMPDIR, so the child holds two
      // open files: this stream and the file stream.
      stream.SetSize(2 * TDUDTemporaryStream::kSpillThreshold);
      auto file = TDUDFileStream::CreateTemporary();
      file->Write("x", 1);
      // Count the open files that live in the directory (their names are gone already).
      int inDirectory = 0;
      for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with(directory + "/DUD")) ++inDirectory;
      }
      const char count = static_cast<char>(inDirectory);
      (void)!write(ready[1], &count, 1);
      // The killed child waits here until the parent sends SIGKILL, after the parent has read its
      // count.
      if (killed) pause();
      _exit(0);
    }
    close(ready[1]);
    char count = 0;
    ASSERT_EQ(read(ready[0], &count, 1), 1);
    close(ready[0]);
    EXPECT_EQ(count, 2);
    if (killed) kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child means the process has fully ended before the directory is checked.
    waitpid(child, &status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(directory)) << (killed ? "killed" : "exited");
  }
  std::filesystem::remove(directory);
}

TEST(TemporaryDatabase, IsNamedTempAndOwnsItsTables) {
  EXPECT_EQ(TemporaryDatabase().DatabaseName(), "TEMP");
  TDUDTemporaryDatabaseData database;
  TDUDCursorState cursor;
  cursor.TableName = "Q1";
  // Looking up an unknown table registers it in the database. TableExists then matches the name
  // ignoring case.
  database.GetTableData(cursor);
  EXPECT_TRUE(database.TableExists("q1"));
  // The counter was not used by the lookup, so the first id handed out is 1.
  EXPECT_EQ(database.GetNextObjectID(), 1);
  TDUDTableData& table = *database.FindTableData(cursor);
  // Creating a table with no fields raises 10132.
  EXPECT_EQ(CodeOf([&] { table.CreateTable(cursor, {}, {}, {}); }), 10132);
  table.DeleteTable(0, false);
  EXPECT_FALSE(database.TableExists("Q1"));
}

}  // namespace
}  // namespace dud
