/*
 * Builds byte images of index keys from record buffers and orders them. The constructor lays out
 * each column as a part: a null byte, then the kept value bytes, at one offset in the stored key
 * and another in the full key. Build and BuildFull copy field bytes into those images, and Compare
 * walks the parts in column order through ComparePart. ComparePart picks a comparison by the
 * part's kind. When a truncated part leaves the order open, Compare sets truncatedTie so the
 * caller can decide on full keys with CompareFull.
 */
#include "engine/storage/btree/index_key.h"

#include <algorithm>
#include <cstring>

#include "engine/core/value_encoding.h"
#include "engine/core/variant.h"
#include "engine/storage/btree/ansi_collation.h"
#include "engine/storage/records/record_buffer.h"

namespace dud {
namespace {

// Blob types compare bytewise; any base type not listed here goes through the engine's value
// comparison.
TDUDIndexKey::Comparison ComparisonOf(TDUDBaseFieldType type) {
  using C = TDUDIndexKey::Comparison;
  switch (type) {
    case bftBytes:
    case bftVarBytes:
      return C::Bytes;
    case bftShortInt:
    case bftSmallInt:
    case bftInteger:
    case bftLargeInt:
    case bftByte:
    case bftWord:
    case bftCardinal:
    case bftDate:
    case bftTime:
    case bftLogical:
      return C::Integer;
    case bftChar:
    case bftString:
      return C::AnsiText;
    default:
      return IsBlobBaseType(type) ? C::Bytes : C::Value;
  }
}

// The number an integer-like part holds, as the engine's value comparison reads it (a LOGICAL is
// 1 or 0).
int64_t IntegerOf(TDUDBaseFieldType type, const uint8_t* p) {
  switch (type) {
    case bftShortInt: return LoadLE<int8_t>(p);
    case bftSmallInt: return LoadLE<int16_t>(p);
    case bftLargeInt: return LoadLE<int64_t>(p);
    case bftByte: return LoadLE<uint8_t>(p);
    case bftWord: return LoadLE<uint16_t>(p);
    case bftCardinal: return LoadLE<uint32_t>(p);
    // Any nonzero 16-bit value counts as true, so two different nonzero LOGICAL images compare
    // equal.
    case bftLogical: return LoadLE<int16_t>(p) != 0 ? 1 : 0;
    default: return LoadLE<int32_t>(p);  // INTEGER, DATE, TIME
  }
}

// Whether a non-NULL text part's value ends (at a zero byte) inside the bytes the stored key keeps.
bool EndsWithinKey(const TDUDIndexKey::Part& part, const uint8_t* stored) {
  // `stored` points at the part's null byte, so the search covers exactly the kept value bytes;
  // with keySize 4, "abc" kept as a,b,c,0 ends inside the key, while "abcdef" kept as a,b,c,d does
  // not.
  return part.comparison == TDUDIndexKey::Comparison::AnsiText &&
         std::memchr(stored + 1, 0, static_cast<size_t>(part.keySize)) != nullptr;
}

// Kept out of line: the value objects would otherwise weigh on every comparison of the hot kinds.
[[gnu::noinline]] int CompareAsValues(const TDUDIndexKey::Part& part, const uint8_t* a, const uint8_t* b,
                                      int32_t size) {
  // Both sides are wrapped in variants of the part's type so that case insensitivity and type
  // rules follow the engine's own order.
  TDUDVariant left(part.type), right(part.type);
  left.SetData(a, size, false, part.type);
  right.SetData(b, size, false, part.type);
  return left.CompareOrder(right, false, part.caseInsensitive);
}

}  // namespace

// For an INTEGER (S 4) then a string (S 41, maximum 20), offsets are 0 and 5 and the key size is 5
// + 23 = 28; full offsets are 0 and 5 and the full size is 5 + 42 = 47.
TDUDIndexKey::TDUDIndexKey(const TDUDIndexDef& index, const TDUDFieldDefs& fields) {
  if (index.Columns.empty()) RaiseError(20078);
  int32_t offset = 0, fullOffset = 0;
  for (const TDUDIndexColumn& column : index.Columns) {
    const int fieldNo = fields.IndexOfName(column.FieldName);
    if (fieldNo < 0) RaiseError(20043, column.FieldName);
    const TDUDFieldDef& field = fields.Item(fieldNo);
    Part part{};
    part.fieldNo = fieldNo;
    part.type = field.BaseType();
    part.fieldOffset = field.MemoryOffset;
    part.fieldSize = field.MemoryDataSize();
    part.truncated = column.MaxIndexedSize > 0 && column.MaxIndexedSize < part.fieldSize;
    part.keySize = part.truncated ? column.MaxIndexedSize : part.fieldSize;
    // A cut wide string keeps whole 16-bit units.
    if (part.truncated && IsWideStringBaseType(part.type)) part.keySize &= ~1;
    part.offset = offset;
    part.fullOffset = fullOffset;
    part.descending = column.Descending;
    part.caseInsensitive = column.CaseInsensitive;
    part.comparison = ComparisonOf(part.type);
    // A truncated part reserves two bytes past its value, which Build leaves zero so the kept text
    // stays terminated.
    offset += part.truncated ? part.keySize + 3 : part.keySize + 1;
    fullOffset += part.fieldSize + 1;
    truncated_ = truncated_ || part.truncated;
    parts_.push_back(part);
  }
  // The size is capped at 0xFFFF to fit the 16-bit field.
  keySize_ = static_cast<uint16_t>(std::min(offset, 0xFFFF));
  fullKeySize_ = fullOffset;
}

void TDUDIndexKey::Build(const uint8_t* record, uint8_t* key) const {
  // Zeroing first leaves zeros after a NULL part's null byte and in a truncated part's two
  // trailing bytes.
  std::memset(key, 0, keySize_);
  for (const Part& part : parts_) {
    const bool isNull = IsFieldNull(record, part.fieldNo);
    key[part.offset] = isNull ? 1 : 0;
    // Only keySize bytes are copied, which is the first L bytes for a truncated part.
    if (!isNull) std::memcpy(key + part.offset + 1, record + part.fieldOffset, static_cast<size_t>(part.keySize));
  }
}

void TDUDIndexKey::BuildFull(const uint8_t* record, uint8_t* key) const {
  std::memset(key, 0, static_cast<size_t>(fullKeySize_));
  for (const Part& part : parts_) {
    const bool isNull = IsFieldNull(record, part.fieldNo);
    key[part.fullOffset] = isNull ? 1 : 0;
    if (!isNull)
      std::memcpy(key + part.fullOffset + 1, record + part.fieldOffset, static_cast<size_t>(part.fieldSize));
  }
}

int TDUDIndexKey::ComparePart(const Part& part, const uint8_t* a, const uint8_t* b, int32_t valueSize) const {
  const bool nullA = a[0] != 0, nullB = b[0] != 0;
  if (nullA || nullB) {
    // A NULL and a non-NULL part give -1 or 1 before descending is applied; two NULLs give 0.
    const int c = nullA == nullB ? 0 : nullA ? -1 : 1;  // NULL first; two NULLs are equal
    return part.descending ? -c : c;
  }
  // A truncated string part holds its first bytes and zeros after them (one or two zero bytes
  // beyond the kept value), so it reads as a terminated string of the field's type.
  const int32_t size = part.truncated && valueSize == part.keySize ? part.keySize + 2 : valueSize;
  // The +2 applies only to stored keys (valueSize equal to keySize); from CompareFull, valueSize
  // is the field size, so a keySize of 20 reads 22 bytes here while the full key reads all S.
  int c;
  switch (part.comparison) {
    case Comparison::Bytes:
      // Bytewise parts use valueSize without the terminating bytes, as they need no terminator.
      c = std::memcmp(a + 1, b + 1, static_cast<size_t>(valueSize));
      c = c < 0 ? -1 : c > 0 ? 1 : 0;
      break;
    case Comparison::Integer: {
      // Widening to 64 bits lets CARDINAL values above 2^31 order correctly.
      const int64_t x = IntegerOf(part.type, a + 1), y = IntegerOf(part.type, b + 1);
      c = x < y ? -1 : x > y ? 1 : 0;
      break;
    }
    case Comparison::AnsiText:
      c = CompareAnsiCollatedFields(reinterpret_cast<const char*>(a + 1), reinterpret_cast<const char*>(b + 1),
                                    static_cast<size_t>(size), part.caseInsensitive);
      break;
    default:
      c = CompareAsValues(part, a + 1, b + 1, size);
  }
  // Descending parts reverse the part's result, NULL order included.
  return part.descending ? -c : c;
}

int TDUDIndexKey::Compare(const uint8_t* a, const uint8_t* b, int columns, bool& truncatedTie) const {
  truncatedTie = false;
  // Any negative `columns` means all parts, and a count above the part count is capped.
  const size_t count = columns < 0 ? parts_.size() : std::min(parts_.size(), static_cast<size_t>(columns));
  for (size_t i = 0; i < count; ++i) {
    const Part& part = parts_[i];
    const int c = ComparePart(part, a + part.offset, b + part.offset, part.keySize);
    if (c != 0) return c;
    // Equal kept bytes of a truncated non-NULL part say nothing about the cut-off bytes, so later
    // parts cannot decide and comparison stops here. Equal NULL parts go on to the next part.
    if (part.truncated && a[part.offset] == 0) {
      // Texts that both end inside the kept bytes are whole in the stored keys: when nothing
      // follows, the full keys are equal as well.
      truncatedTie =
          i + 1 < count || !EndsWithinKey(part, a + part.offset) || !EndsWithinKey(part, b + part.offset);
      return 0;
    }
  }
  return 0;
}

int TDUDIndexKey::CompareFull(const uint8_t* a, const uint8_t* b, int columns) const {
  // Full keys hold every value whole, so no tie can remain and each part compares over its field
  // size.
  const size_t count = columns < 0 ? parts_.size() : std::min(parts_.size(), static_cast<size_t>(columns));
  for (size_t i = 0; i < count; ++i) {
    const Part& part = parts_[i];
    const int c = ComparePart(part, a + part.fullOffset, b + part.fullOffset, part.fieldSize);
    if (c != 0) return c;
  }
  return 0;
}

bool TDUDIndexKey::TruncatesWithin(int columns) const {
  const size_t count = columns < 0 ? parts_.size() : std::min(parts_.size(), static_cast<size_t>(columns));
  return std::any_of(parts_.begin(), parts_.begin() + static_cast<std::ptrdiff_t>(count),
                     [](const Part& part) { return part.truncated; });
}

bool TDUDIndexKey::IsSingleAscendingInt32() const {
  if (parts_.size() != 1) return false;
  const Part& part = parts_.front();
  // These three types are the ones IntegerOf reads as a 32-bit integer.
  const bool int32 = part.type == bftInteger || part.type == bftDate || part.type == bftTime;
  return int32 && part.comparison == Comparison::Integer && !part.descending && !part.truncated;
}

int TDUDIndexKey::CompareSingleInt32(const uint8_t* a, const uint8_t* b) {
  // OR-ing the null bytes detects either NULL in one test; the result matches ComparePart for an
  // ascending part, with NULL first.
  if ((a[0] | b[0]) != 0) return a[0] == b[0] ? 0 : a[0] != 0 ? -1 : 1;
  const int32_t x = LoadLE<int32_t>(a + 1), y = LoadLE<int32_t>(b + 1);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace dud
