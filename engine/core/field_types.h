// The engine's two field type enumerations, the type-name table that maps them onto each other and
// onto dataset field types, the type families, and the storage size of a value. Both enumerations
// are stored as one byte in table metadata, so their codes are part of the file format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/db/field_type.h"

namespace dud {

// The declared type of a field: what a table definition or SQL text names.
enum TDUDAdvancedFieldType : uint8_t {
  aftUnknown = 0,
  aftChar = 1,
  aftString = 2,
  aftWideChar = 3,
  aftWideString = 4,
  aftShortInt = 5,
  aftSmallInt = 6,
  aftInteger = 7,
  aftLargeInt = 8,
  aftByte = 9,
  aftWord = 10,
  aftCardinal = 11,
  aftAutoinc = 12,
  aftAutoincShortInt = 13,
  aftAutoincSmallInt = 14,
  aftAutoincInteger = 15,
  aftAutoincLargeInt = 16,
  aftAutoincByte = 17,
  aftAutoincWord = 18,
  aftAutoincCardinal = 19,
  aftSingle = 20,
  aftFloat = 21,
  aftExtended = 22,
  aftLogical = 23,
  aftCurrency = 24,
  aftDate = 25,
  aftTime = 26,
  aftDateTime = 27,
  aftTimeStamp = 28,
  aftBytes = 29,
  aftVarBytes = 30,
  aftBlob = 31,
  aftGraphic = 32,
  aftMemo = 33,
  aftFormattedMemo = 34,
  aftWideMemo = 35,
  aftGuid = 36,
};

// The storage type: decides size, byte encoding and comparison.
enum TDUDBaseFieldType : uint8_t {
  bftUnknown = 0,
  bftChar = 1,
  bftWideChar = 2,
  bftString = 3,
  bftWideString = 4,
  bftShortInt = 5,
  bftSmallInt = 6,
  bftInteger = 7,
  bftLargeInt = 8,
  bftByte = 9,
  bftWord = 10,
  bftCardinal = 11,
  bftSingle = 12,
  bftFloat = 13,
  bftExtended = 14,
  bftDate = 15,
  bftTime = 16,
  bftDateTime = 17,
  bftBlob = 18,
  bftMemo = 19,
  bftWideMemo = 20,
  bftLogical = 21,
  bftCurrency = 22,
  bftBytes = 23,
  bftVarBytes = 24,
};

// One row of the type-name table.
struct TypeNameRow {
  const char* name;
  TDUDAdvancedFieldType advanced;
  TDUDBaseFieldType base;
  db::TFieldType datasetType;
};

// The type-name table, searched in row order by every lookup below.
std::span<const TypeNameRow> TypeNameTable();

// Declared type to base type; bftUnknown when none.
TDUDBaseFieldType BaseTypeOf(TDUDAdvancedFieldType type);
// Base type to the declared type of its first row; aftUnknown when none.
TDUDAdvancedFieldType AdvancedTypeOf(TDUDBaseFieldType type);
// Dataset field type to declared type; raises 30289 when no row matches.
TDUDAdvancedFieldType AdvancedTypeOfDatasetType(db::TFieldType type);
// Declared type to the dataset field type of its first row; ftUnknown when none.
db::TFieldType DatasetTypeOf(TDUDAdvancedFieldType type);
// The first row whose type name equals the name ignoring case, or nullptr.
const TypeNameRow* FindTypeName(std::string_view name);
// Names of the types; "Unknown" for codes without a row.
std::string AdvancedTypeName(TDUDAdvancedFieldType type);
std::string BaseTypeName(TDUDBaseFieldType type);

// Type families.
bool IsBlobBaseType(TDUDBaseFieldType type);
bool IsBlobAdvancedType(TDUDAdvancedFieldType type);
bool IsStringBaseType(TDUDBaseFieldType type);
bool IsWideStringBaseType(TDUDBaseFieldType type);
bool IsStringAdvancedType(TDUDAdvancedFieldType type);
bool IsWideStringAdvancedType(TDUDAdvancedFieldType type);
bool IsBytesAdvancedType(TDUDAdvancedFieldType type);
bool IsAutoincAdvancedType(TDUDAdvancedFieldType type);
bool IsNumericBaseType(TDUDBaseFieldType type);
bool IsDateTimeBaseType(TDUDBaseFieldType type);

// Bytes a value of the base type occupies in a memory record buffer; `size` is the declared size
// (characters for strings, bytes for byte fields). Raises 30050 for an unknown base type.
int32_t MemoryDataSize(TDUDBaseFieldType type, int32_t size);
// Bytes in a stored record image: 6 for BLOB base types (a BLOB reference), else the memory size.
int32_t DiskDataSize(TDUDBaseFieldType type, int32_t size);

constexpr int32_t kBlobMemorySize = 10;
constexpr int32_t kBlobDiskSize = 6;

}  // namespace dud
