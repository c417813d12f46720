/*
 * Maps between declared field types, storage base types and dataset field types through one
 * type-name table, and derives type families and storage sizes from the codes. Every lookup scans
 * kRows in order and returns the first matching row. When several rows share a key, row order
 * therefore decides which name, declared type or dataset type wins. The family predicates test
 * ranges of enum codes, so they depend on the numbering in the header. MemoryDataSize and
 * DiskDataSize turn a base type and declared size into byte counts.
 */
#include "engine/core/field_types.h"

#include <array>

#include "engine/core/errors.h"
#include "engine/core/text.h"

namespace dud {
namespace {

using namespace db;

// Keys repeat across rows: "FLOAT" appears twice (ftFloat, then ftBCD) and "BLOB" four times.
// FindTypeName returns the first of them, while a search by dataset type can reach the later rows;
// for example, ftBCD finds the second FLOAT row and yields aftFloat.
constexpr TypeNameRow kRows[] = {
    {"CHAR", aftChar, bftChar, ftFixedChar},
    {"FIXEDCHAR", aftChar, bftChar, ftFixedChar},
    {"STRING", aftString, bftString, ftString},
    {"VARCHAR", aftString, bftString, ftString},
    {"VARCHAR2", aftString, bftString, ftString},
    {"WIDECHAR", aftWideChar, bftWideChar, ftWideString},
    {"FIXEDWIDECHAR", aftWideChar, bftWideChar, ftWideString},
    {"WIDESTRING", aftWideString, bftWideString, ftWideString},
    {"WIDEVARCHAR", aftWideString, bftWideString, ftWideString},
    {"SMALLINT", aftSmallInt, bftSmallInt, ftSmallint},
    {"SIGNEDINT16", aftSmallInt, bftSmallInt, ftSmallint},
    {"SHORTINT", aftShortInt, bftShortInt, ftSmallint},
    {"SIGNEDINT8", aftShortInt, bftShortInt, ftSmallint},
    {"INTEGER", aftInteger, bftInteger, ftInteger},
    {"SIGNEDINT32", aftInteger, bftInteger, ftInteger},
    {"LARGEINT", aftLargeInt, bftLargeInt, ftLargeint},
    {"INT64", aftLargeInt, bftLargeInt, ftLargeint},
    {"SIGNEDINT64", aftLargeInt, bftLargeInt, ftLargeint},
    {"WORD", aftWord, bftWord, ftWord},
    {"UNSIGNEDINT16", aftWord, bftWord, ftWord},
    {"BYTE", aftByte, bftByte, ftWord},
    {"UNSIGNEDINT8", aftByte, bftByte, ftWord},
    {"CARDINAL", aftCardinal, bftCardinal, ftLargeint},
    {"UNSIGNEDINT32", aftCardinal, bftCardinal, ftLargeint},
    {"AUTOINC", aftAutoinc, bftInteger, ftAutoInc},
    {"AUTOINCSHORTINT", aftAutoincShortInt, bftShortInt, ftAutoInc},
    {"AUTOINCSMALLINT", aftAutoincSmallInt, bftSmallInt, ftAutoInc},
    {"AUTOINCINTEGER", aftAutoincInteger, bftInteger, ftAutoInc},
    {"AUTOINCLARGEINT", aftAutoincLargeInt, bftLargeInt, ftLargeint},
    {"AUTOINCBYTE", aftAutoincByte, bftByte, ftAutoInc},
    {"AUTOINCWORD", aftAutoincWord, bftWord, ftAutoInc},
    {"AUTOINCCARDINAL", aftAutoincCardinal, bftCardinal, ftAutoInc},
    {"FLOAT", aftFloat, bftFloat, ftFloat},
    {"FLOAT", aftFloat, bftFloat, ftBCD},
    {"SINGLE", aftSingle, bftSingle, ftFloat},
    {"DOUBLE", aftFloat, bftFloat, ftFloat},
    {"EXTENDED", aftExtended, bftExtended, ftFloat},
    {"LOGICAL", aftLogical, bftLogical, ftBoolean},
    {"BOOLEAN", aftLogical, bftLogical, ftBoolean},
    {"BOOL", aftLogical, bftLogical, ftBoolean},
    {"BIT", aftLogical, bftLogical, ftBoolean},
    {"CURRENCY", aftCurrency, bftCurrency, ftCurrency},
    {"MONEY", aftCurrency, bftCurrency, ftCurrency},
    {"DATE", aftDate, bftDate, ftDate},
    {"TIME", aftTime, bftTime, ftTime},
    {"DATETIME", aftDateTime, bftDateTime, ftDateTime},
    {"TIMESTAMP", aftTimeStamp, bftDateTime, ftTimeStamp},
    {"BYTES", aftBytes, bftBytes, ftBytes},
    {"VARBYTES", aftVarBytes, bftVarBytes, ftVarBytes},
    {"BLOB", aftBlob, bftBlob, ftBlob},
    {"BLOB", aftBlob, bftBlob, ftParadoxOle},
    {"BLOB", aftBlob, bftBlob, ftTypedBinary},
    {"BLOB", aftBlob, bftBlob, ftDBaseOle},
    {"GRAPHIC", aftGraphic, bftBlob, ftGraphic},
    {"MEMO", aftMemo, bftMemo, ftMemo},
    {"CLOB", aftMemo, bftMemo, ftMemo},
    {"FORMATTEDMEMO", aftFormattedMemo, bftMemo, ftFmtMemo},
    {"WIDEMEMO", aftWideMemo, bftWideMemo, ftBlob},
    {"WIDECLOB", aftWideMemo, bftWideMemo, ftMemo},
    {"GUID", aftGuid, bftChar, ftGuid},
};
// Pins the row count, which FieldTypes.LookupsTakeTheFirstMatchingRow also checks, so adding or
// removing a row needs both to change.
static_assert(std::size(kRows) == 60);

// Indexed by base type code 0 to 24, with one name per base type: bftFloat is "FLOAT" and
// bftWideChar is "WIDECHAR", whatever kRows holds.
constexpr std::array<const char*, 25> kBaseNames = {
    "Unknown",  "CHAR", "WIDECHAR", "STRING", "WIDESTRING", "SHORTINT", "SMALLINT", "INTEGER", "LARGEINT",
    "BYTE",     "WORD", "CARDINAL", "SINGLE", "FLOAT",      "EXTENDED", "DATE",     "TIME",    "DATETIME",
    "BLOB",     "MEMO", "WIDEMEMO", "LOGICAL", "CURRENCY",  "BYTES",    "VARBYTES"};

}  // namespace

std::span<const TypeNameRow> TypeNameTable() { return kRows; }

// Storage is shared through the base type: aftAutoinc gives bftInteger, aftTimeStamp gives
// bftDateTime and aftGuid gives bftChar.
TDUDBaseFieldType BaseTypeOf(TDUDAdvancedFieldType type) {
  for (const TypeNameRow& row : kRows)
    if (row.advanced == type) return row.base;
  return bftUnknown;
}

// Several declared types share a base type, so the first row decides. bftFloat yields aftFloat
// from the FLOAT row, not DOUBLE. bftInteger yields aftInteger, because INTEGER comes before
// AUTOINC.
TDUDAdvancedFieldType AdvancedTypeOf(TDUDBaseFieldType type) {
  for (const TypeNameRow& row : kRows)
    if (row.base == type) return row.advanced;
  return aftUnknown;
}

TDUDAdvancedFieldType AdvancedTypeOfDatasetType(db::TFieldType type) {
  for (const TypeNameRow& row : kRows)
    if (row.datasetType == type) return row.advanced;
  // When no row matches, the raise carries the dataset type's numeric value as text, such as '22'
  // for ftCursor.
  RaiseError(30289, std::to_string(static_cast<int>(type)));
}

// For aftFloat the first FLOAT row wins, giving ftFloat and not ftBCD; aftWideMemo gives ftBlob.
db::TFieldType DatasetTypeOf(TDUDAdvancedFieldType type) {
  for (const TypeNameRow& row : kRows)
    if (row.advanced == type) return row.datasetType;
  return ftUnknown;
}

// The match ignores case, so "varchar2" finds the VARCHAR2 row; names absent from the table, such
// as "NUMBER", yield nullptr.
const TypeNameRow* FindTypeName(std::string_view name) {
  for (const TypeNameRow& row : kRows)
    if (AsciiEqualIgnoringCase(row.name, name)) return &row;
  return nullptr;
}

// The first row's name is returned, so aftFloat is "FLOAT" and never "DOUBLE". Codes without a
// row, including aftUnknown, give "Unknown".
std::string AdvancedTypeName(TDUDAdvancedFieldType type) {
  for (const TypeNameRow& row : kRows)
    if (row.advanced == type) return row.name;
  return "Unknown";
}

std::string BaseTypeName(TDUDBaseFieldType type) {
  // The enum's underlying type is unsigned, so only the upper bound needs checking; codes past 24
  // give "Unknown".
  return type < kBaseNames.size() ? kBaseNames[type] : "Unknown";
}

bool IsBlobBaseType(TDUDBaseFieldType t) { return t == bftBlob || t == bftMemo || t == bftWideMemo; }
// Range checks follow the enum numbering: aftBlob to aftWideMemo is codes 31 to 35, five types,
// and the autoinc range 12 to 19 holds eight.
bool IsBlobAdvancedType(TDUDAdvancedFieldType t) { return t >= aftBlob && t <= aftWideMemo; }
bool IsStringBaseType(TDUDBaseFieldType t) { return t >= bftChar && t <= bftWideString; }
bool IsWideStringBaseType(TDUDBaseFieldType t) { return t == bftWideChar || t == bftWideString; }
// aftGuid lies outside the 1-to-4 range of string codes, so it is added on its own.
bool IsStringAdvancedType(TDUDAdvancedFieldType t) { return (t >= aftChar && t <= aftWideString) || t == aftGuid; }
bool IsWideStringAdvancedType(TDUDAdvancedFieldType t) { return t == aftWideChar || t == aftWideString; }
bool IsBytesAdvancedType(TDUDAdvancedFieldType t) { return t == aftBytes || t == aftVarBytes; }
bool IsAutoincAdvancedType(TDUDAdvancedFieldType t) { return t >= aftAutoinc && t <= aftAutoincCardinal; }
// Codes 5 to 14 cover the integer and real types; bftCurrency (22) is added, eleven in all.
bool IsNumericBaseType(TDUDBaseFieldType t) { return (t >= bftShortInt && t <= bftExtended) || t == bftCurrency; }
bool IsDateTimeBaseType(TDUDBaseFieldType t) { return t >= bftDate && t <= bftDateTime; }

// For string types, size counts characters and one more is added: a string of 20 takes 21 bytes
// and a wide string of 20 takes (20 + 1) * 2 = 42.
int32_t MemoryDataSize(TDUDBaseFieldType type, int32_t size) {
  switch (type) {
    case bftChar:
    case bftString:
      return size + 1;
    case bftWideChar:
    case bftWideString:
      return (size + 1) * 2;
    case bftShortInt:
    case bftByte:
      return 1;
    case bftSmallInt:
    case bftWord:
    case bftLogical:
      return 2;
    case bftInteger:
    case bftCardinal:
    case bftSingle:
    case bftDate:
    case bftTime:
      return 4;
    case bftLargeInt:
    case bftFloat:
    case bftDateTime:
    case bftCurrency:
      return 8;
    case bftExtended:
      return 10;
    case bftBlob:
    case bftMemo:
    case bftWideMemo:
      // In a memory buffer a BLOB value takes kBlobMemorySize (10) bytes, whatever its declared
      // size.
      return kBlobMemorySize;
    case bftBytes:
    case bftVarBytes:
      // Byte fields take exactly their declared size, with nothing added.
      return size;
    default:
      // bftUnknown and any code outside the enum raise 30050 with the base type's name, "Unknown"
      // for all of them. RaiseError is [[noreturn]], so no return is needed after it.
      RaiseError(30050, BaseTypeName(type));
  }
}

int32_t DiskDataSize(TDUDBaseFieldType type, int32_t size) {
  // Only BLOB base types differ on disk, 6 bytes against 10 in memory; every other type uses its
  // memory size.
  return IsBlobBaseType(type) ? kBlobDiskSize : MemoryDataSize(type, size);
}

}  // namespace dud
