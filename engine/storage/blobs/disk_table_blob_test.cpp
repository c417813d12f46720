// BLOB fields of tables in a database file, driven the way the engine cursor drives them: values
// written through BLOB streams, posted with their records, read back after the file was closed
// and reopened, changed and deleted; the file's used pages are counted to see every page return.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "engine/storage/blobs/compression.h"
#include "engine/storage/blobs/local_blob_stream.h"
#include "engine/storage/pages/database_file_format.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/disk_database_data.h"
#include "engine/storage/tables/disk_table_data.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;

constexpr int kBlockSize = 102400;
constexpr int kMemo = 1, kWideMemo = 2, kBlob = 3;

// Compressible bytes: a short cycle that shifts now and then.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>('A' + (i * 13 + seed + i / 4093) % 57);
  return bytes;
}

// Bytes no compressor shrinks, so the stored size follows the value's size.
std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

struct BlobReference {
  int32_t pageNo;
  int16_t id;
};

// A table BLOBS with an INTEGER key and a MEMO, a WIDEMEMO and a BLOB field in a new database file.
class DiskTableBlobs : public ::testing::Test {
 protected:
  void Create(uint8_t algorithm, int32_t blockSize = kBlockSize, uint16_t pageSize = 4096) {
    TDUDDiskDatabaseSettings settings;
    settings.PageSize = pageSize;
    // The page sizes in the cases are those of version 4.9 pages, and the damage cases damage what
    // the sealed format would refuse before the BLOB store sees it.
    settings.FileFormat = testing::kVersion49;
    database = std::make_unique<TDUDDiskDatabaseData>(scratch.File("blobs.dud"), settings);
    database->CreateDatabase();
    database->Pages().SetDurable(false);
    driver = std::make_unique<testing::TableDriver>(*database);
    TDUDFieldDefs fields;
    fields.Add(std::make_unique<TDUDFieldDef>("ID", aftInteger));
    for (auto [name, type] : {std::pair{"NOTE", aftMemo}, {"WIDE", aftWideMemo}, {"DATA", aftBlob}}) {
      auto field = std::make_unique<TDUDFieldDef>(name, type);
      field->BlobCompressionAlgorithm = algorithm;
      field->BlobCompressionMode = algorithm == kCompressionNone ? 0 : 1;
      field->BlobBlockSize = blockSize;
      fields.Add(std::move(field));
    }
    TDUDSessionData probe;
    database->ConnectSession(probe);
    fileBaseline = UsedPages();
    database->DisconnectSession(probe);
    driver->Create("BLOBS", fields);
    tableBaseline = UsedPages();
  }
  void Reopen() {
    driver->CloseAll();
    driver->OpenTable("BLOBS");
  }
  TDUDTableData& Table() { return *driver->table; }
  TDUDCursorState& Cursor() { return driver->cursor; }
  uint8_t* Buffer() { return driver->buffer.data(); }

  int32_t UsedPages() {
    TDUDFreeSpaceMap& map = database->Pages().FreeSpaceMap();
    int32_t used = 0;
    for (int32_t page = 0; page < map.TotalPageCount(); ++page) used += map.IsPageUsed(page) ? 1 : 0;
    return used;
  }

  void Write(int fieldNo, const std::vector<uint8_t>& value, TDUDBlobOpenMode mode = bomWrite) {
    auto stream = Table().OpenBlob(Cursor(), false, mode, fieldNo);
    stream->Seek(0, soEnd);
    for (size_t done = 0; done < value.size(); done += 65536)
      stream->Write(value.data() + done, static_cast<int64_t>(std::min<size_t>(65536, value.size() - done)));
    Table().WriteBlob(Cursor(), fieldNo, *stream);
  }
  std::vector<uint8_t> Read(int fieldNo) {
    std::vector<uint8_t> bytes;
    {
      auto stream = Table().OpenBlob(Cursor(), false, bomRead, fieldNo);
      bytes.resize(static_cast<size_t>(stream->Size()));
      EXPECT_EQ(stream->Read(bytes.data(), stream->Size()), stream->Size());
    }
    Table().FreeBlob(Buffer(), fieldNo);
    return bytes;
  }
  void Insert(int32_t id, const std::function<void()>& fill = {}) {
    driver->Post([&](uint8_t* record) {
      driver->SetInteger(record, 0, id);
      if (fill) fill();
    });
  }
  // Positions on the record with the id (and reads it into the buffer).
  void Find(int32_t id) {
    driver->First();
    while (driver->Move(grmNext) == grFound)
      if (driver->IntegerAt(0) == id) return;
    FAIL() << "no record " << id;
  }
  void Delete(int32_t id) {
    Find(id);
    ASSERT_TRUE(Table().DeleteRecord(Cursor()));
  }
  BlobReference ReferenceOf(int fieldNo) {
    const uint8_t* slot = Buffer() + driver->Fields().Item(fieldNo).MemoryOffset;
    return {LoadLE<int32_t>(slot), LoadLE<int16_t>(slot + 4)};
  }
  // The file offset of a byte in a page's data area.
  uint64_t DataOffset(int32_t pageNo, int32_t offset) {
    TDUDDiskPageManager& pages = database->Pages();
    return PageOffset(pages.BaseOffset(), pages.PageSize(), pageNo) + pages.HeaderSize() + offset;
  }
  // Closes the file, lets `damage` change its bytes and opens the table again.
  void DamageFile(const std::function<void(std::vector<uint8_t>&)>& damage) {
    driver->CloseAll();
    std::vector<uint8_t> bytes = testing::FileBytes(scratch.File("blobs.dud"));
    damage(bytes);
    testing::WriteFileBytes(scratch.File("blobs.dud"), bytes);
    driver->OpenTable("BLOBS");
  }

  testing::ScratchDirectory scratch;
  std::unique_ptr<TDUDDiskDatabaseData> database;
  std::unique_ptr<testing::TableDriver> driver;
  int32_t fileBaseline = 0;
  int32_t tableBaseline = 0;
};

struct SizeCase {
  size_t size;
  std::vector<int> fields;
};

class EveryDiskBlobAlgorithm : public DiskTableBlobs, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(EveryDiskBlobAlgorithm, ValuesOfEverySizeSurviveReopeningAndDeletingReturnsEveryPage) {
  const uint8_t algorithm = GetParam();
  Create(algorithm);
  // Around a block boundary, around the small-page boundary (4031 stored bytes with 4096-byte
  // pages, exact for uncompressed values) and large values; the slowest combinations are left out.
  std::vector<SizeCase> cases = {{0, {kMemo, kWideMemo, kBlob}},    {1, {kMemo, kWideMemo, kBlob}},
                                 {4031, {kMemo, kWideMemo, kBlob}}, {4032, {kMemo, kWideMemo, kBlob}},
                                 {kBlockSize - 1, {kMemo, kBlob}},  {kBlockSize, {kWideMemo}},
                                 {kBlockSize + 1, {kBlob}},         {250000, {kBlob}}};
  if (algorithm == kCompressionNone || algorithm == kCompressionZlib) cases.push_back({5000000, {kBlob}});
  // Noise is the slow case of the PPM coder: large values there are compressible.
  auto value = [&](size_t size, int32_t id) {
    const bool noise = id % 2 == 0 && (algorithm != kCompressionPpm || size < kBlockSize);
    return noise ? Noise(size, static_cast<uint32_t>(id)) : Pattern(size, static_cast<uint8_t>(id));
  };
  int32_t id = 0;
  for (const SizeCase& c : cases)
    for (int fieldNo : c.fields) Insert(++id, [&] { Write(fieldNo, value(c.size, id)); });
  Reopen();

  id = 0;
  for (const SizeCase& c : cases) {
    for (int fieldNo : c.fields) {
      Find(++id);
      for (int other : {kMemo, kWideMemo, kBlob})
        EXPECT_EQ(IsFieldNull(Buffer(), other), other != fieldNo || c.size == 0) << id;
      EXPECT_TRUE(Read(fieldNo) == value(c.size, id)) << c.size << " bytes in field " << fieldNo;
      if (algorithm == kCompressionNone && c.size > 0) {
        EXPECT_EQ(ReferenceOf(fieldNo).id == -1, c.size >= 4032);
      }
    }
  }
  for (int32_t doomed = 1; doomed <= id; ++doomed) Delete(doomed);
  EXPECT_EQ(UsedPages(), tableBaseline);
  Reopen();
  EXPECT_EQ(UsedPages(), tableBaseline);
}

INSTANTIATE_TEST_SUITE_P(Algorithms, EveryDiskBlobAlgorithm,
                         ::testing::Values(kCompressionNone, kCompressionZlib, kCompressionBzip,
                                           kCompressionPpm),
                         [](const auto& info) { return std::string(CompressionAlgorithmName(info.param)); });

TEST_F(DiskTableBlobs, UpdatesGrowAndShrinkAValue) {
  Create(kCompressionZlib);
  const auto value = Noise(250000, 9);
  Insert(1, [&] { Write(kBlob, std::vector<uint8_t>(value.begin(), value.begin() + 150000)); });
  Find(1);
  Write(kBlob, std::vector<uint8_t>(value.begin() + 150000, value.end()), bomReadWrite);  // appends
  driver->Update([](uint8_t*) {});
  Reopen();
  Find(1);
  EXPECT_TRUE(Read(kBlob) == value);

  // Down to whole blocks, into the small-page range, and to nothing.
  for (int64_t size : {int64_t{204800}, int64_t{1000}, int64_t{0}}) {
    auto stream = Table().OpenBlob(Cursor(), false, bomReadWrite, kBlob);
    stream->SetSize(size);
    Table().WriteBlob(Cursor(), kBlob, *stream);
    driver->Update([](uint8_t*) {});
    Reopen();
    Find(1);
    EXPECT_TRUE(Read(kBlob) == std::vector<uint8_t>(value.begin(), value.begin() + size)) << size;
  }
  EXPECT_TRUE(IsFieldNull(Buffer(), kBlob));
  Delete(1);
  EXPECT_EQ(UsedPages(), tableBaseline);
}

// Uncompressed values, so that the stored size is the value's size; D = 4056 with 4096-byte pages.
TEST_F(DiskTableBlobs, SmallBlobsSharePagesAndLargeOnesTakePagesOfTheirOwn) {
  Create(kCompressionNone);
  Insert(1);  // the record page exists from here on
  struct Case {
    size_t size;
    int32_t newPages;
    bool large;
  };
  const Case cases[] = {
      {2000, 1, false},  // a new small page
      {2000, 0, false},  // shares it: 2022 + 2022 < 4054
      {2000, 1, false},  // no room left there
      {4031, 1, false},  // the largest small BLOB, alone on a page
      {4032, 2, true},   // the smallest large BLOB: 4024 + 8 bytes, the page list behind them
      {8072, 2, true},   // the list fills the second page exactly
      {8076, 3, true},   // one list entry fits behind the data, the other goes to a new page
      {8080, 3, true},   // the data fill the second page: the list starts a new one
  };
  int32_t id = 1;
  for (const Case& c : cases) {
    const int32_t before = UsedPages();
    Insert(++id, [&] { Write(kBlob, Pattern(c.size, static_cast<uint8_t>(id))); });
    EXPECT_EQ(UsedPages() - before, c.newPages) << c.size;
    EXPECT_EQ(ReferenceOf(kBlob).id == -1, c.large) << c.size;
  }
  Reopen();
  for (int32_t i = 2; i <= id; ++i) {
    Find(i);
    EXPECT_TRUE(Read(kBlob) == Pattern(cases[i - 2].size, static_cast<uint8_t>(i))) << i;
  }

  // Removing the first entry moves the second down; removing a page's last entry frees the page.
  const int32_t before = UsedPages();
  Delete(2);
  EXPECT_EQ(UsedPages(), before);
  Find(3);
  EXPECT_TRUE(Read(kBlob) == Pattern(2000, 3));
  Delete(3);
  EXPECT_EQ(UsedPages(), before - 1);
  // A page with room takes the next small BLOB.
  Insert(20, [&] { Write(kBlob, Pattern(100, 20)); });
  EXPECT_EQ(UsedPages(), before - 1);
  for (int32_t i : {1, 4, 5, 6, 7, 8, 9, 20}) Delete(i);
  EXPECT_EQ(UsedPages(), tableBaseline);
}

TEST_F(DiskTableBlobs, IdsNeverTakeTheValueThatMarksLargeBlobsInOlderFiles) {
  Create(kCompressionNone, kBlockSize, 8192);  // room for 354 one-byte entries on a page
  for (int32_t id = 1; id <= 300; ++id) Insert(id, [&] { Write(kMemo, {static_cast<uint8_t>(id)}); });
  Reopen();
  std::vector<int16_t> ids;
  for (int32_t id = 1; id <= 300; ++id) {
    Find(id);
    ids.push_back(ReferenceOf(kMemo).id);
    EXPECT_EQ(Read(kMemo), std::vector<uint8_t>{static_cast<uint8_t>(id)});
  }
  EXPECT_EQ(std::count(ids.begin(), ids.end(), int16_t{255}), 0);
  EXPECT_EQ(std::set<int16_t>(ids.begin(), ids.end()).size(), 300u);
  for (int32_t id = 1; id <= 300; ++id) Delete(id);
  EXPECT_EQ(UsedPages(), tableBaseline);
}

TEST_F(DiskTableBlobs, ADamagedBlockFailsOnlyTheReadsThatNeedIt) {
  // 1000-byte blocks of noise: the first two blocks lie on the large BLOB's first page.
  Create(kCompressionZlib, 1000);
  const auto value = Noise(5000, 3);
  Insert(1, [&] { Write(kBlob, value); });
  Find(1);
  const BlobReference reference = ReferenceOf(kBlob);
  ASSERT_EQ(reference.id, -1);
  DamageFile([&](std::vector<uint8_t>& bytes) {
    // The stored form starts at offset 32; the second block's data follow its 20-byte header.
    const uint64_t stored = DataOffset(reference.pageNo, 32);
    const int32_t firstBlock = LoadLE<int32_t>(bytes.data() + stored);
    bytes[stored + 20 + firstBlock + 20 + 10] ^= 0x5A;
  });
  Find(1);
  auto stream = Table().OpenBlob(Cursor(), false, bomRead, kBlob);
  std::vector<uint8_t> bytes(3000);
  EXPECT_EQ(stream->Read(bytes.data(), 1000), 1000);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 1000, value.begin()));
  const int32_t code = CodeOf([&] { stream->Read(bytes.data(), 1000); });
  EXPECT_TRUE(code == 10087 || code == 10088 || code == 10089) << code;
  stream->Seek(2000, soBeginning);
  EXPECT_EQ(stream->Read(bytes.data(), 3000), 3000);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), value.begin() + 2000));
  stream.reset();
  Table().FreeBlob(Buffer(), kBlob);
}

struct Damage {
  const char* what;
  size_t size;
  int32_t offset;  // in the referenced page's data area
  int32_t width;
  int32_t value;  // -1: the referenced page's number
};

class DamagedBlobPages : public DiskTableBlobs, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedBlobPages, RaiseAndFreeNothing) {
  const Damage& damage = GetParam();
  Create(kCompressionNone);
  Insert(1, [&] { Write(kBlob, Pattern(damage.size, 1)); });
  Find(1);
  const BlobReference reference = ReferenceOf(kBlob);
  const int32_t used = UsedPages();
  DamageFile([&](std::vector<uint8_t>& bytes) {
    const int32_t value = damage.value == -1 ? reference.pageNo : damage.value;
    uint8_t* at = bytes.data() + DataOffset(reference.pageNo, damage.offset);
    damage.width == 2 ? StoreLE<uint16_t>(at, static_cast<uint16_t>(value)) : StoreLE<int32_t>(at, value);
  });
  Find(1);
  EXPECT_EQ(CodeOf([&] { Table().OpenBlob(Cursor(), false, bomRead, kBlob); }), 10520);
  EXPECT_EQ(CodeOf([&] { Table().DeleteRecord(Cursor()); }), 10520);
  driver->CloseAll();
  driver->OpenTable("BLOBS");
  EXPECT_EQ(UsedPages(), used);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedBlobPages,
                         ::testing::Values(Damage{"SmallEntryCount", 100, 0, 2, 500},
                                           Damage{"SmallStoredSize", 100, 8, 4, 5000},
                                           Damage{"LargePageCount", 20000, 28, 4, 4},
                                           Damage{"LargeStoredSize", 20000, 6, 4, 1 << 30},
                                           Damage{"LargeListOnTheSystemDirectory", 20000, 22, 4, 2},
                                           Damage{"LargeListInTheData", 20000, 22, 4, -1},
                                           Damage{"LargeListOffsetPastThePage", 20000, 26, 2, 5000}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(DiskTableBlobs, PendingValuesFollowTheirRecordBuffer) {
  Create(kCompressionZlib);
  Insert(1, [&] { Write(kMemo, Pattern(5000, 1)); });
  const int32_t stored = UsedPages();

  // A cancelled edit keeps the stored value and leaves no pages behind.
  Find(1);
  Write(kMemo, Pattern(7000, 2));
  Write(kMemo, Pattern(9000, 3));  // replaces the first unposted value
  static_cast<TDUDDiskTableData&>(Table()).ReleaseRecordBlobValues(Buffer());
  Find(1);
  EXPECT_TRUE(Read(kMemo) == Pattern(5000, 1));
  EXPECT_EQ(UsedPages(), stored);

  // A buffer copied from record 1 and inserted as record 2 gets a BLOB of its own.
  Find(1);
  driver->SetInteger(Buffer(), 0, 2);
  ASSERT_TRUE(Table().InsertRecord(Cursor()));
  Delete(1);
  Find(2);
  EXPECT_TRUE(Read(kMemo) == Pattern(5000, 1));

  // Streams opened for reading refuse writes; other fields are refused.
  auto reader = Table().OpenBlob(Cursor(), false, bomRead, kMemo);
  EXPECT_EQ(CodeOf([&] { reader->Write("x", 1); }), 10115);
  EXPECT_EQ(CodeOf([&] { reader->SetSize(0); }), 10116);
  reader.reset();
  EXPECT_EQ(CodeOf([&] { Table().OpenBlob(Cursor(), false, bomRead, 0); }), 10504);
  EXPECT_EQ(CodeOf([&] { Table().OpenBlob(Cursor(), false, bomRead, 9); }), 10503);

  // Writing an empty value makes the field NULL and frees what was stored.
  auto truncating = Table().OpenBlob(Cursor(), false, bomReadWrite, kMemo);
  truncating->SetSize(0);
  Table().WriteBlob(Cursor(), kMemo, *truncating);
  truncating.reset();
  driver->Update([](uint8_t*) {});
  EXPECT_TRUE(IsFieldNull(Buffer(), kMemo));
  Delete(2);
  EXPECT_EQ(UsedPages(), tableBaseline);

  // A value written and never posted nor released is reported when the table closes.
  Insert(3);
  Find(3);
  Write(kBlob, Pattern(10, 4));
  EXPECT_EQ(CodeOf([&] { Table().DisconnectCursor(Cursor()); }), 20150);
  driver->table = nullptr;
  driver->CloseAll();
}

TEST_F(DiskTableBlobs, ARecordThatCannotBeStoredKeepsItsWrittenValues) {
  Create(kCompressionNone);
  Insert(1, [&] { Write(kMemo, Pattern(100, 1)); });
  driver->CloseAll();
  driver.reset();
  TDUDDiskDatabaseSettings readOnly;
  readOnly.ReadOnly = true;
  database = std::make_unique<TDUDDiskDatabaseData>(scratch.File("blobs.dud"), readOnly);
  driver = std::make_unique<testing::TableDriver>(*database);
  driver->OpenTable("BLOBS");

  // The memo fits the small page that exists; the large BLOB needs new pages, which fails.
  Find(1);
  Write(kMemo, Pattern(200, 2));
  Write(kBlob, Pattern(9000, 3));
  const std::vector<uint8_t> written = driver->buffer;
  EXPECT_EQ(CodeOf([&] { Table().UpdateRecord(Cursor()); }), 10467);  // the file is read-only
  EXPECT_EQ(driver->buffer, written);  // references, handles and NULL flags as they were
  EXPECT_TRUE(Read(kMemo) == Pattern(200, 2));
  EXPECT_TRUE(Read(kBlob) == Pattern(9000, 3));
  static_cast<TDUDDiskTableData&>(Table()).ReleaseRecordBlobValues(Buffer());
  driver->CloseAll();
}

TEST_F(DiskTableBlobs, EmptyingAndDeletingTheTableFreeEveryBlob) {
  Create(kCompressionNone);
  for (int32_t id = 1; id <= 40; ++id)
    Insert(id, [&] { Write(kBlob, Pattern(static_cast<size_t>(id) * 700, 1)); });
  Table().EmptyTable(driver->session.SessionID);
  EXPECT_EQ(UsedPages(), tableBaseline);
  EXPECT_EQ(Table().GetRecordCount(Cursor()), 0);

  for (int32_t id = 1; id <= 40; ++id)
    Insert(id, [&] { Write(kBlob, Pattern(static_cast<size_t>(id) * 700, 1)); });
  Reopen();
  Table().DisconnectCursor(Cursor());
  Table().DeleteTable(driver->session.SessionID, false);
  EXPECT_EQ(UsedPages(), fileBaseline);
  database->DisconnectSession(driver->session);
}

}  // namespace
}  // namespace dud
