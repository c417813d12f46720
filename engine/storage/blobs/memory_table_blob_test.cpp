/*
 * Drives an in-memory table's BLOB fields through the table-data interface the way a cursor does:
 * OpenBlob, stream writes and WriteBlob, then InsertRecord or UpdateRecord, with Find reading
 * records back into the cursor's buffer. Tests check read-back bytes and NULL flags. Most also
 * check that the memory manager's allocated bytes return to the level before the table existed,
 * showing that pending and stored values were freed. The parameterised suite repeats its tests for
 * no compression, zlib and bzip.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/storage/blobs/compression.h"
#include "engine/storage/blobs/local_blob_stream.h"
#include "engine/storage/memory_manager.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/storage/tables/memory_table_data.h"
#include "engine/storage/tables/table_data.h"
#include "engine/testing/error_capture.h"

namespace dud {
namespace {

using testing::CodeOf;

// A deterministic byte pattern shifted by the seed, so values of one size written for different
// ids are told apart on read-back.
std::vector<uint8_t> Value(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>('A' + (i * 13 + seed + i / 4093) % 57);
  return bytes;
}

// BLOB block size of every field; test sizes sit one below, at and one above it.
constexpr int kBlockSize = 102400;

// An in-memory table with an INTEGER key and one MEMO, WIDEMEMO and BLOB field, all compressed
// with one algorithm; driven the way the engine cursor drives it.
class MemoryTableBlobs : public ::testing::Test {
 protected:
  // Field 0 is the INTEGER key and fields 1 to 3 are NOTE, WIDE and DATA; compression mode is 0
  // only for kCompressionNone.
  void Create(uint8_t algorithm) {
    TDUDFieldDefs fields;
    fields.Add(std::make_unique<TDUDFieldDef>("ID", aftInteger));
    for (auto [name, type] : {std::pair{"NOTE", aftMemo}, {"WIDE", aftWideMemo}, {"DATA", aftBlob}}) {
      auto field = std::make_unique<TDUDFieldDef>(name, type);
      field->BlobCompressionAlgorithm = algorithm;
      field->BlobCompressionMode = algorithm == kCompressionNone ? 0 : 1;
      field->BlobBlockSize = kBlockSize;
      fields.Add(std::move(field));
    }
    cursor.TableName = "BLOBS";
    cursor.Session = &session;
    database.ConnectSession(session);
    table = &database.GetTableData(cursor);
    table->ConnectCursor(cursor);
    table->CreateTable(cursor, fields, {}, {});
    // The buffer can only be sized once CreateTable has set the cursor's record size, and it
    // becomes the cursor's current record.
    buffer.assign(static_cast<size_t>(cursor.RecordSize), 0);
    cursor.CurrentBuffer = buffer.data();
  }
  const TDUDFieldDefs& Fields() const { return table->FieldManager().Fields(); }

  void Write(int fieldNo, const std::vector<uint8_t>& value, TDUDBlobOpenMode mode = bomWrite) {
    auto stream = table->OpenBlob(cursor, false, mode, fieldNo);
    // Seeking to the end makes a bomReadWrite open append to the existing value; writing in 64 KiB
    // pieces covers values that take several Write calls.
    stream->Seek(0, soEnd);
    for (size_t done = 0; done < value.size(); done += 65536)
      stream->Write(value.data() + done, static_cast<int64_t>(std::min<size_t>(65536, value.size() - done)));
    table->WriteBlob(cursor, fieldNo, *stream);
  }
  std::vector<uint8_t> Read(int fieldNo) {
    auto stream = table->OpenBlob(cursor, false, bomRead, fieldNo);
    std::vector<uint8_t> bytes(static_cast<size_t>(stream->Size()));
    EXPECT_EQ(stream->Read(bytes.data(), stream->Size()), stream->Size());
    return bytes;
  }
  void Insert(int32_t id, const std::function<void()>& fill) {
    // Starts a fresh record in the buffer and sets the key before `fill` writes any BLOB field.
    InitNewRecord(Fields(), buffer.data());
    SetFieldData(0, Fields(), &id, buffer.data());
    fill();
    ASSERT_TRUE(table->InsertRecord(cursor));
  }
  // Positions on the record with the id (and reads it into the buffer).
  void Find(int32_t id) {
    // Restarts before the first record and scans forward, leaving the found record in the buffer.
    cursor.AtBOF = true;
    cursor.AtEOF = false;
    while (table->GetRecord(cursor, grmNext) == grFound) {
      int32_t value = 0;
      GetFieldData(0, Fields(), &value, buffer.data());
      if (value == id) return;
    }
    FAIL() << "no record " << id;
  }

  TDUDMemoryDatabaseData database;
  TDUDSessionData session;
  TDUDCursorState cursor;
  std::vector<uint8_t> buffer;
  TDUDTableData* table = nullptr;
  // Taken when the fixture is built, before Create, so comparing against it shows no block of the
  // table is left.
  const int64_t baseline = MemoryManager().AllocatedBytes();
};

class EveryBlobAlgorithm : public MemoryTableBlobs, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(EveryBlobAlgorithm, ValuesOfEverySizeReadBackByteIdenticalAndDeletingFreesThem) {
  Create(GetParam());
  // Every size in every field, except that the largest (slow to compress) goes to one field.
  const size_t sizes[] = {0, 1, kBlockSize - 1, kBlockSize, kBlockSize + 1, 250000, 5000000};
  // Only 5000000 exceeds 250000 and goes to field 3 alone; the six other sizes go to fields 1, 2
  // and 3, so ids run from 1 to 19.
  auto fieldsFor = [](size_t size) { return size > 250000 ? std::vector<int>{3} : std::vector<int>{1, 2, 3}; };
  int32_t id = 0;
  for (size_t size : sizes)
    for (int fieldNo : fieldsFor(size)) Insert(++id, [&] { Write(fieldNo, Value(size, static_cast<uint8_t>(id))); });
  EXPECT_GT(MemoryManager().AllocatedBytes(), baseline);

  id = 0;
  for (size_t size : sizes) {
    for (int fieldNo : fieldsFor(size)) {
      Find(++id);
      // A zero-length value reads back empty with its field NULL, since the store keeps no block
      // for it.
      EXPECT_EQ(IsFieldNull(buffer.data(), fieldNo), size == 0);
      EXPECT_TRUE(Read(fieldNo) == Value(size, static_cast<uint8_t>(id))) << size << " bytes in field " << fieldNo;
      for (int other = 1; other <= 3; ++other) {
        EXPECT_EQ(IsFieldNull(buffer.data(), other), other != fieldNo || size == 0);
      }
    }
  }
  // Deleting every record must free every value, bringing allocation back to the baseline.
  for (int32_t doomed = id; doomed >= 1; --doomed) {
    Find(doomed);
    ASSERT_TRUE(table->DeleteRecord(cursor));
  }
  EXPECT_EQ(MemoryManager().AllocatedBytes(), baseline);
}

TEST_P(EveryBlobAlgorithm, UpdatesGrowAndShrinkAValue) {
  Create(GetParam());
  const auto value = Value(250000, 9);
  // 150000 bytes go in first, and the other 100000 are appended through bomReadWrite after Find.
  Insert(1, [&] { Write(3, std::vector<uint8_t>(value.begin(), value.begin() + 150000)); });
  Find(1);
  Write(3, std::vector<uint8_t>(value.begin() + 150000, value.end()), bomReadWrite);  // appends
  ASSERT_TRUE(table->UpdateRecord(cursor));
  Find(1);
  EXPECT_TRUE(Read(3) == value);

  // 204800 is two block sizes and 1000 is under one; 0 makes the field NULL. Each posted size must
  // read back as that prefix of the value.
  for (int64_t size : {int64_t{204800}, int64_t{1000}, int64_t{0}}) {
    auto stream = table->OpenBlob(cursor, false, bomReadWrite, 3);
    stream->SetSize(size);
    table->WriteBlob(cursor, 3, *stream);
    ASSERT_TRUE(table->UpdateRecord(cursor));
    Find(1);
    EXPECT_TRUE(Read(3) == std::vector<uint8_t>(value.begin(), value.begin() + size)) << size;
  }
  EXPECT_TRUE(IsFieldNull(buffer.data(), 3));
  EXPECT_EQ(MemoryManager().AllocatedBytes(), baseline);  // an empty value holds nothing
}

// Each instance is named after its compression algorithm.
INSTANTIATE_TEST_SUITE_P(Algorithms, EveryBlobAlgorithm,
                         ::testing::Values(kCompressionNone, kCompressionZlib, kCompressionBzip),
                         [](const auto& info) { return std::string(CompressionAlgorithmName(info.param)); });

// After a posted value, two unposted writes: the second frees the first's pending block, and
// releasing the buffer's pending values leaves exactly the posted value's memory in use.
TEST_F(MemoryTableBlobs, ACancelledEditKeepsTheStoredValue) {
  Create(kCompressionZlib);
  Insert(1, [&] { Write(1, Value(5000, 1)); });
  const int64_t stored = MemoryManager().AllocatedBytes();
  Find(1);
  Write(1, Value(7000, 2));
  Write(1, Value(9000, 3));  // replaces the first unposted value
  static_cast<TDUDMemoryTableData*>(table)->ReleaseRecordBlobValues(buffer.data());
  EXPECT_EQ(MemoryManager().AllocatedBytes(), stored);
  Find(1);
  EXPECT_TRUE(Read(1) == Value(5000, 1));
}

// Inserting the buffer read from record 1 makes record 2 name record 1's handle; it gets a copy on
// insert, so deleting record 1 leaves record 2 readable, and emptying the table frees the rest.
TEST_F(MemoryTableBlobs, RecordsThatCopyAnotherRecordsValueGetTheirOwn) {
  Create(kCompressionNone);
  Insert(1, [&] { Write(2, Value(3000, 4)); });
  Find(1);
  int32_t id = 2;
  SetFieldData(0, Fields(), &id, buffer.data());
  ASSERT_TRUE(table->InsertRecord(cursor));  // the buffer still names record 1's value
  Find(1);
  ASSERT_TRUE(table->DeleteRecord(cursor));
  Find(2);
  EXPECT_TRUE(Read(2) == Value(3000, 4));
  table->EmptyTable(session.SessionID);
  EXPECT_EQ(MemoryManager().AllocatedBytes(), baseline);
}

TEST_F(MemoryTableBlobs, RefusesWhatItCannotServe) {
  Create(kCompressionZlib);
  Insert(1, [&] { Write(1, Value(10, 5)); });
  Find(1);
  // This read-mode stream is reused at the end as a stream that is not modified.
  auto reader = table->OpenBlob(cursor, false, bomRead, 1);
  EXPECT_EQ(CodeOf([&] { reader->Write("x", 1); }), 10115);
  EXPECT_EQ(CodeOf([&] { reader->SetSize(0); }), 10116);
  // 10504 for the INTEGER key field and 10503 for a field number past the four fields.
  EXPECT_EQ(CodeOf([&] { table->OpenBlob(cursor, false, bomRead, 0); }), 10504);
  EXPECT_EQ(CodeOf([&] { table->OpenBlob(cursor, false, bomRead, 9); }), 10503);

  // A copy of the record taken before the record was deleted names a value that is gone.
  const std::vector<uint8_t> stale = buffer;
  ASSERT_TRUE(table->DeleteRecord(cursor));
  buffer = stale;
  cursor.CurrentBuffer = buffer.data();
  // The stale handle is refused by Open (10112), by Free (10118) and by the insert (10502).
  EXPECT_EQ(CodeOf([&] { table->OpenBlob(cursor, false, bomRead, 1); }), 10112);
  EXPECT_EQ(CodeOf([&] { table->FreeBlob(buffer.data(), 1); }), 10118);
  EXPECT_EQ(CodeOf([&] { table->InsertRecord(cursor); }), 10502);
  // With no current record buffer, WriteBlob raises 10505.
  cursor.CurrentBuffer = nullptr;
  EXPECT_EQ(CodeOf([&] { table->WriteBlob(cursor, 1, *reader); }), 10505);
}

// A block size of 0 is accepted by CreateTable and refused only when a stream is opened, with
// 10420.
TEST(MemoryTableBlobSettings, ABlockSizeOfZeroIsRefused) {
  TDUDMemoryDatabaseData database;
  TDUDSessionData session;
  TDUDCursorState cursor;
  cursor.TableName = "ZERO";
  cursor.Session = &session;
  TDUDFieldDefs fields;
  auto field = std::make_unique<TDUDFieldDef>("DATA", aftBlob);
  field->BlobBlockSize = 0;
  fields.Add(std::move(field));
  TDUDTableData& table = database.GetTableData(cursor);
  table.CreateTable(cursor, fields, {}, {});
  EXPECT_EQ(CodeOf([&] { table.OpenBlob(cursor, true, bomWrite, 0); }), 10420);
}

}  // namespace
}  // namespace dud
