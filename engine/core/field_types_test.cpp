/*
 * Checks the type tables against fixed expectations: storage sizes per declared type, which row
 * each lookup picks when rows share a key, the errors for unknown types, and the sizes of the type
 * families. Sizes are read through TDUDFieldDef, so the checks also cover the base type a field
 * definition reports for its declared type.
 */
#include "engine/core/field_types.h"

#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/table_definitions.h"

namespace dud {
namespace {

using namespace db;

TEST(FieldTypes, StorageSizes) {
  struct Case {
    TDUDAdvancedFieldType type;
    int32_t size;
    TDUDBaseFieldType base;
    int32_t memory;
    int32_t disk;
  };
  // Each case gives the declared type and size, then the expected base type, memory size and disk
  // size. GUID maps to bftChar and TIMESTAMP to bftDateTime, so they take char and date-time
  // sizes. Only the three BLOB base types differ on disk (10 against 6).
  const Case cases[] = {
      {aftString, 20, bftString, 21, 21},      {aftWideString, 20, bftWideString, 42, 42},
      {aftGuid, 38, bftChar, 39, 39},          {aftChar, 1, bftChar, 2, 2},
      {aftShortInt, 0, bftShortInt, 1, 1},     {aftAutoincWord, 0, bftWord, 2, 2},
      {aftAutoinc, 0, bftInteger, 4, 4},       {aftCardinal, 0, bftCardinal, 4, 4},
      {aftLargeInt, 0, bftLargeInt, 8, 8},     {aftSingle, 0, bftSingle, 4, 4},
      {aftExtended, 0, bftExtended, 10, 10},   {aftLogical, 0, bftLogical, 2, 2},
      {aftCurrency, 0, bftCurrency, 8, 8},     {aftDate, 0, bftDate, 4, 4},
      {aftTimeStamp, 0, bftDateTime, 8, 8},    {aftBytes, 16, bftBytes, 16, 16},
      {aftBlob, 0, bftBlob, 10, 6},            {aftFormattedMemo, 0, bftMemo, 10, 6},
      {aftWideMemo, 0, bftWideMemo, 10, 6},
  };
  for (const Case& c : cases) {
    TDUDFieldDef field("F", c.type, c.size);
    EXPECT_EQ(field.BaseType(), c.base) << AdvancedTypeName(c.type);
    EXPECT_EQ(field.MemoryDataSize(), c.memory) << AdvancedTypeName(c.type);
    EXPECT_EQ(field.DiskDataSize(), c.disk) << AdvancedTypeName(c.type);
  }
}

TEST(FieldTypes, LookupsTakeTheFirstMatchingRow) {
  EXPECT_EQ(TypeNameTable().size(), 60u);
  // ftBCD is only in the second FLOAT row, so the search must pass the first FLOAT row to find it.
  EXPECT_EQ(AdvancedTypeOfDatasetType(ftBCD), aftFloat);
  // WIDECHAR comes before WIDESTRING with the same dataset type, so ftWideString yields
  // aftWideChar.
  EXPECT_EQ(AdvancedTypeOfDatasetType(ftWideString), aftWideChar);
  EXPECT_EQ(AdvancedTypeOfDatasetType(ftSmallint), aftSmallInt);
  EXPECT_EQ(AdvancedTypeOfDatasetType(ftWord), aftWord);
  EXPECT_EQ(AdvancedTypeOfDatasetType(ftParadoxOle), aftBlob);
  // The WIDEMEMO row carries ftBlob and AUTOINCLARGEINT carries ftLargeint, so these mappings do
  // not follow the name.
  EXPECT_EQ(DatasetTypeOf(aftWideMemo), ftBlob);
  EXPECT_EQ(DatasetTypeOf(aftAutoincLargeInt), ftLargeint);
  EXPECT_EQ(DatasetTypeOf(aftSingle), ftFloat);
  EXPECT_EQ(AdvancedTypeOf(bftInteger), aftInteger);
  EXPECT_EQ(AdvancedTypeOf(bftFloat), aftFloat);
  EXPECT_EQ(AdvancedTypeOf(bftDateTime), aftDateTime);
  EXPECT_EQ(FindTypeName("varchar2")->advanced, aftString);
  EXPECT_EQ(FindTypeName("Double")->advanced, aftFloat);
  EXPECT_EQ(FindTypeName("NUMBER"), nullptr);
  EXPECT_EQ(BaseTypeName(bftFloat), "FLOAT");
  EXPECT_EQ(BaseTypeName(bftWideChar), "WIDECHAR");
  EXPECT_EQ(BaseTypeName(static_cast<TDUDBaseFieldType>(99)), "Unknown");
  EXPECT_EQ(AdvancedTypeName(static_cast<TDUDAdvancedFieldType>(0)), "Unknown");
}

TEST(FieldTypes, UnknownTypesRaise) {
  try {
    AdvancedTypeOfDatasetType(ftCursor);
    FAIL();
  } catch (const EDUDException& e) {
    EXPECT_EQ(e.NativeError(), 30289);
    // The dataset type appears as its number, here 22 for ftCursor.
    EXPECT_EQ(std::string(e.what()), "Unknown DataType: '22' - Native error: 30289");
  }
  try {
    MemoryDataSize(bftUnknown, 0);
    FAIL();
  } catch (const EDUDException& e) {
    EXPECT_EQ(std::string(e.what()), "Unknown DataType: 'Unknown' - Native error: 30050");
  }
  try {
    // 40 lies outside the declared codes, so constructing the field raises 30007 with the name
    // "Unknown".
    TDUDFieldDef("F", static_cast<TDUDAdvancedFieldType>(40));
    FAIL();
  } catch (const EDUDException& e) {
    EXPECT_EQ(std::string(e.what()), "Unsupported data type 'Unknown' - Native error: 30007");
  }
}

TEST(FieldTypes, Families) {
  int blobs = 0, strings = 0, autoincs = 0, numerics = 0;
  for (int t = 1; t <= 36; ++t) {
    auto type = static_cast<TDUDAdvancedFieldType>(t);
    // The two BLOB families must agree for every declared type, so each declared BLOB type maps to
    // a BLOB base type and no other does.
    EXPECT_EQ(IsBlobAdvancedType(type), IsBlobBaseType(BaseTypeOf(type))) << t;
    blobs += IsBlobAdvancedType(type);
    strings += IsStringAdvancedType(type);
    autoincs += IsAutoincAdvancedType(type);
  }
  for (int t = 1; t <= 24; ++t) numerics += IsNumericBaseType(static_cast<TDUDBaseFieldType>(t));
  // Expected family sizes: five BLOB types (31 to 35), five string types (1 to 4 plus GUID), eight
  // autoinc types (12 to 19) and eleven numeric base types.
  EXPECT_EQ(blobs, 5);
  EXPECT_EQ(strings, 5);
  EXPECT_EQ(autoincs, 8);
  EXPECT_EQ(numerics, 11);
  EXPECT_TRUE(IsWideStringBaseType(bftWideString));
  EXPECT_FALSE(IsWideStringAdvancedType(aftGuid));
  EXPECT_TRUE(IsDateTimeBaseType(bftTime));
}

}  // namespace
}  // namespace dud
