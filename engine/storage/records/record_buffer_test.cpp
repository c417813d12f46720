/*
 * Tests the record buffer functions on field lists built by MakeFields. They cover the null bitmap
 * and field offsets in both record forms, and conversion between the memory and stored images.
 * They also cover the numeric conversions of single-field reads and writes, empty strings turning
 * NULL, errors for out-of-range field numbers, and which bytes record equality compares.
 */
#include "engine/storage/records/record_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/value_encoding.h"

namespace dud {
namespace {

// Fields are named F0, F1 and so on in order, with size 0 for fixed-size types. ComputeLayout runs
// once after every field is added, so the offsets cover them all.
TDUDFieldDefs MakeFields(std::initializer_list<std::pair<TDUDAdvancedFieldType, int32_t>> types) {
  TDUDFieldDefs fields;
  int n = 0;
  for (auto [type, size] : types)
    fields.Add(std::make_unique<TDUDFieldDef>("F" + std::to_string(n++), type, size));
  fields.ComputeLayout();
  return fields;
}

TEST(RecordBuffer, LayoutOfBitmapAndFields) {
  TDUDFieldDefs eight = MakeFields({{aftInteger, 0}, {aftInteger, 0}, {aftInteger, 0}, {aftInteger, 0},
                                    {aftInteger, 0}, {aftInteger, 0}, {aftInteger, 0}, {aftInteger, 0}});
  // Eight fields fit in one bitmap byte, so eight 4-byte integers make 1 + 32 bytes.
  EXPECT_EQ(eight.NullBitmapSize(), 1);
  EXPECT_EQ(eight.MemoryRecordSize(), 1 + 32);
  TDUDFieldDefs nine = MakeFields({{aftInteger, 0}, {aftInteger, 0}, {aftInteger, 0}, {aftInteger, 0},
                                   {aftInteger, 0}, {aftInteger, 0}, {aftInteger, 0}, {aftInteger, 0},
                                   {aftSmallInt, 0}});
  EXPECT_EQ(nine.NullBitmapSize(), 2);
  // A ninth field needs a second bitmap byte, which pushes field 8 to 2 + 8 × 4 = 34.
  EXPECT_EQ(nine.Item(8).MemoryOffset, 34);

  // Each BLOB field before a field moves its disk offset 4 bytes further from its memory offset.
  TDUDFieldDefs blobs = MakeFields({{aftBlob, 0}, {aftString, 10}, {aftMemo, 0}, {aftInteger, 0}});
  EXPECT_EQ(blobs.Item(1).MemoryOffset, 1 + 10);
  EXPECT_EQ(blobs.Item(1).DiskOffset, 1 + 6);
  EXPECT_EQ(blobs.Item(3).MemoryOffset - blobs.Item(3).DiskOffset, 8);
  // The memory record counts 10 bytes per BLOB and 11 for the 10-character string, which includes
  // its terminator. The stored record counts 6 bytes per BLOB, so the two BLOBs give the
  // difference of 8 checked above.
  EXPECT_EQ(blobs.MemoryRecordSize(), 1 + 10 + 11 + 10 + 4);
  EXPECT_EQ(blobs.DiskRecordSize(), 1 + 6 + 11 + 6 + 4);
}

TEST(RecordBuffer, MemoryAndStoredImagesConvert) {
  TDUDFieldDefs fields = MakeFields({{aftBlob, 0}, {aftString, 10}, {aftInteger, 0}});
  std::vector<uint8_t> memory(fields.MemoryRecordSize());
  InitNewRecord(fields, memory.data());
  const uint8_t blobRef[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The BLOB slot is written directly rather than through SetFieldData, so its null bit is cleared
  // by hand.
  SetFieldNull(memory.data(), 0, false);
  std::memcpy(memory.data() + fields.Item(0).MemoryOffset, blobRef, 10);
  SetFieldData(1, fields, "hello", memory.data());
  int32_t number = -77;
  SetFieldData(2, fields, &number, memory.data());

  std::vector<uint8_t> disk(fields.DiskRecordSize());
  MemoryToDiskRecord(fields, memory.data(), disk.data());
  EXPECT_EQ(std::memcmp(disk.data() + fields.Item(0).DiskOffset, blobRef, 6), 0);
  // Filling the buffer with 0xEE shows which bytes DiskToMemoryRecord overwrites.
  std::vector<uint8_t> back(fields.MemoryRecordSize(), 0xEE);
  DiskToMemoryRecord(fields, disk.data(), back.data());
  // Only the 6 stored bytes of the BLOB reference come back; the rest of its slot is zero.
  EXPECT_EQ(std::memcmp(back.data() + fields.Item(0).MemoryOffset, blobRef, 6), 0);
  EXPECT_EQ(back[fields.Item(0).MemoryOffset + 6], 0);
  // The buffer takes the whole 11-byte slot, terminator included.
  char text[11];
  ASSERT_TRUE(GetFieldData(1, fields, text, back.data()));
  EXPECT_STREQ(text, "hello");
  int32_t read = 0;
  ASSERT_TRUE(GetFieldData(2, fields, &read, back.data()));
  EXPECT_EQ(read, -77);
}

TEST(RecordBuffer, FieldConversions) {
  TDUDFieldDefs fields = MakeFields({{aftShortInt, 0}, {aftCardinal, 0}, {aftSingle, 0}, {aftExtended, 0},
                                     {aftWord, 0}, {aftDateTime, 0}});
  std::vector<uint8_t> record(fields.MemoryRecordSize());
  InitNewRecord(fields, record.data());

  int16_t shortValue = -5;
  SetFieldData(0, fields, &shortValue, record.data());
  // The slot holds a single byte, while the caller's value is 16 bits wide.
  EXPECT_EQ(LoadLE<int8_t>(record.data() + fields.Item(0).MemoryOffset), -5);
  int16_t shortBack = 0;
  GetFieldData(0, fields, &shortBack, record.data());
  EXPECT_EQ(shortBack, -5);

  int64_t cardinal = 0x1'FFFF'FFFFLL;  // only the low 32 bits are stored
  SetFieldData(1, fields, &cardinal, record.data());
  int64_t cardinalBack = -1;
  GetFieldData(1, fields, &cardinalBack, record.data());
  EXPECT_EQ(cardinalBack, 0xFFFF'FFFFLL);

  double single = 0.1;
  SetFieldData(2, fields, &single, record.data());
  double singleBack = 0;
  GetFieldData(2, fields, &singleBack, record.data());
  // The double passes through a float, so the expected value is 0.1 rounded to single precision,
  // not 0.1 itself.
  EXPECT_EQ(singleBack, static_cast<double>(0.1f));

  double extended = -123.456;
  SetFieldData(3, fields, &extended, record.data());
  double extendedBack = 0;
  GetFieldData(3, fields, &extendedBack, record.data());
  EXPECT_EQ(extendedBack, -123.456);

  // DATETIME for noon on 1899-12-30: the day number first, then the milliseconds.
  DateTimeStamp noon = DateTimeToStamp(0.5);
  uint8_t stamp[8];
  StoreLE(stamp, noon.date);
  StoreLE(stamp + 4, noon.time);
  SetFieldData(5, fields, stamp, record.data());
  EXPECT_EQ(LoadLE<int32_t>(record.data() + fields.Item(5).MemoryOffset), 693594);
  // Half a day is 12 × 3600 × 1000 = 43200000 milliseconds, stored in the second 4 bytes.
  EXPECT_EQ(LoadLE<int32_t>(record.data() + fields.Item(5).MemoryOffset + 4), 43200000);

  // A null destination tests only the null bit. InitNewRecord left the WORD field NULL, while the
  // SHORTINT field was set above.
  EXPECT_FALSE(GetFieldData(4, fields, nullptr, record.data()));  // never set: NULL
  EXPECT_TRUE(GetFieldData(0, fields, nullptr, record.data()));
}

TEST(RecordBuffer, EmptyStringsAreNull) {
  TDUDFieldDefs fields = MakeFields({{aftString, 5}, {aftWideString, 5}, {aftGuid, 38}});
  std::vector<uint8_t> record(fields.MemoryRecordSize());
  InitNewRecord(fields, record.data());
  const char16_t wide[] = u"ab";
  // Non-empty narrow and wide strings first make both fields non-NULL, so the checks after the
  // empty writes show a real change.
  SetFieldData(0, fields, "abc", record.data());
  SetFieldData(1, fields, wide, record.data());
  EXPECT_TRUE(GetFieldData(0, fields, nullptr, record.data()));
  EXPECT_TRUE(GetFieldData(1, fields, nullptr, record.data()));
  const char16_t emptyWide[] = u"";
  SetFieldData(0, fields, "", record.data());
  SetFieldData(1, fields, emptyWide, record.data());
  // The GUID field was NULL from the start, so this only shows that an empty source keeps it NULL.
  SetFieldData(2, fields, "", record.data());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(GetFieldData(i, fields, nullptr, record.data())) << i;
}

TEST(RecordBuffer, BadFieldNumbersRaise) {
  TDUDFieldDefs fields = MakeFields({{aftInteger, 0}});
  std::vector<uint8_t> record(fields.MemoryRecordSize());
  InitNewRecord(fields, record.data());
  int32_t value = 1;
  // The number is checked before any bit of the record is read.
  for (int fieldNo : {1, 9, -1}) {
    try {
      GetFieldData(fieldNo, fields, &value, record.data());
      FAIL();
    } catch (const EDUDException& e) {
      EXPECT_EQ(e.NativeError(), 10000);
    }
    try {
      SetFieldData(fieldNo, fields, &value, record.data());
      FAIL();
    } catch (const EDUDException& e) {
      EXPECT_EQ(e.NativeError(), 10004);
    }
  }
}

TEST(RecordBuffer, RecordEqualityComparesABlobByItsStoredReference) {
  TDUDFieldDefs fields = MakeFields({{aftMemo, 0}});
  std::vector<uint8_t> a(fields.MemoryRecordSize()), b(fields.MemoryRecordSize());
  InitNewRecord(fields, a.data());
  SetFieldNull(a.data(), 0, false);
  // b begins as an exact copy of a, so only the bytes written below differ.
  b = a;
  uint8_t* slot = b.data() + fields.Item(0).MemoryOffset;
  // Reading the BLOB notes its pending value in the buffer: the value itself is unchanged.
  slot[kBlobDiskSize] = 0x7F;
  EXPECT_TRUE(MemoryRecordsEqual(fields, a.data(), b.data()));
  slot[0] = 0x01;  // another stored BLOB
  EXPECT_FALSE(MemoryRecordsEqual(fields, a.data(), b.data()));
}

TEST(RecordBuffer, RecordEqualityComparesValues) {
  TDUDFieldDefs fields = MakeFields({{aftInteger, 0}, {aftString, 8}, {aftSmallInt, 0}});
  std::vector<uint8_t> a(fields.MemoryRecordSize()), b(fields.MemoryRecordSize());
  InitNewRecord(fields, a.data());
  InitNewRecord(fields, b.data());
  int32_t x = 256, y = 512;
  SetFieldData(0, fields, &x, a.data());
  SetFieldData(0, fields, &y, b.data());
  // In little-endian order 256 and 512 are 00 01 00 00 and 00 02 00 00. A check of the first byte
  // alone would call them equal.
  EXPECT_FALSE(MemoryRecordsEqual(fields, a.data(), b.data()));  // same first byte (0), other values
  SetFieldData(0, fields, &x, b.data());
  EXPECT_TRUE(MemoryRecordsEqual(fields, a.data(), b.data()));

  // Bytes behind a string's terminator are not part of its value.
  char first[9] = "abc\0XXXX";
  char second[9] = "abc\0YYYY";
  // The two sources differ after the terminator. SetFieldData copies only up to the terminator,
  // and equality compares only that far.
  SetFieldData(1, fields, first, a.data());
  SetFieldData(1, fields, second, b.data());
  EXPECT_TRUE(MemoryRecordsEqual(fields, a.data(), b.data()));
  SetFieldData(1, fields, "abd", b.data());
  EXPECT_FALSE(MemoryRecordsEqual(fields, a.data(), b.data()));

  // A NULL field's leftover bytes are not a value either; a NULL against a value differs.
  int16_t small1 = 1, small2 = 2;
  // Field 1 is set back to "abc" so that only field 2 can make the records differ below.
  SetFieldData(1, fields, "abc", b.data());
  SetFieldData(2, fields, &small1, a.data());
  SetFieldData(2, fields, &small2, b.data());
  SetFieldData(2, fields, nullptr, a.data());
  SetFieldData(2, fields, nullptr, b.data());
  // Both slots still hold their old values 1 and 2. With both bits NULL, those values are not
  // compared.
  EXPECT_TRUE(MemoryRecordsEqual(fields, a.data(), b.data()));
  SetFieldData(2, fields, &small2, b.data());
  // The bitmaps now differ, which ends the comparison before any slot is read.
  EXPECT_FALSE(MemoryRecordsEqual(fields, a.data(), b.data()));
}

}  // namespace
}  // namespace dud
