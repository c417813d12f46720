/*
 * Turns an index definition into a layout of key parts over a record image and compares keys in
 * that layout. Each part is a null-flag byte followed by the field's bytes: Build writes the
 * stored key, whose string parts may be cut to MaxIndexedSize, and BuildFull writes the full key
 * with every field whole. Compare works on stored keys and reports when it stopped on a tie inside
 * a cut part; only CompareFull on full keys settles such a tie.
 */
#include "engine/storage/index_key.h"

#include <algorithm>
#include <cstring>

#include "engine/sql/variant.h"
#include "engine/storage/record_buffer.h"

namespace dud {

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
    // A part is cut only when a limit is set and is smaller than the field. Example: a 40-byte
    // wide-string field with MaxIndexedSize 11 keeps 11, rounded down to 10 bytes on the next
    // line.
    part.truncated = column.MaxIndexedSize > 0 && column.MaxIndexedSize < part.fieldSize;
    part.keySize = part.truncated ? column.MaxIndexedSize : part.fieldSize;
    // A cut wide string keeps whole 16-bit units.
    if (part.truncated && IsWideStringBaseType(part.type)) part.keySize &= ~1;
    part.offset = offset;
    part.fullOffset = fullOffset;
    part.descending = column.Descending;
    part.caseInsensitive = column.CaseInsensitive;
    // Stored layout: flag byte plus keySize, and a cut part gets two more bytes that stay zero
    // after the kept value; full layout is flag plus whole field. Example: a cut 10-byte part
    // takes 13 stored bytes, a whole 4-byte field 5.
    offset += part.truncated ? part.keySize + 3 : part.keySize + 1;
    fullOffset += part.fieldSize + 1;
    truncated_ = truncated_ || part.truncated;
    parts_.push_back(part);
  }
  // A stored key longer than 65535 bytes has its size clamped to 65535.
  keySize_ = static_cast<uint16_t>(std::min(offset, 0xFFFF));
  fullKeySize_ = fullOffset;
}

void TDUDIndexKey::Build(const uint8_t* record, uint8_t* key) const {
  // Zeroing first leaves NULL parts all zero and the bytes after each cut value zero, as
  // ComparePart expects.
  std::memset(key, 0, keySize_);
  for (const Part& part : parts_) {
    const bool isNull = IsFieldNull(record, part.fieldNo);
    key[part.offset] = isNull ? 1 : 0;
    // Only keySize bytes are copied, so a cut string keeps its leading bytes.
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
  int c;
  if (nullA || nullB) {
    c = nullA == nullB ? 0 : nullA ? -1 : 1;  // NULL first; two NULLs are equal
  } else if (part.type == bftBytes || part.type == bftVarBytes || IsBlobBaseType(part.type)) {
    // Byte and BLOB types compare raw over the given value size, with the result folded to -1, 0
    // or 1.
    c = std::memcmp(a + 1, b + 1, static_cast<size_t>(valueSize));
    c = c < 0 ? -1 : c > 0 ? 1 : 0;
  } else {
    // A truncated string part holds its first bytes and zeros after them (one or two zero bytes
    // beyond the kept value), so it reads as a terminated string of the field's type.
    const int32_t size = part.truncated && valueSize == part.keySize ? part.keySize + 2 : valueSize;
    TDUDVariant left(part.type), right(part.type);
    left.SetData(a + 1, size, false, part.type);
    right.SetData(b + 1, size, false, part.type);
    c = left.CompareOrder(right, false, part.caseInsensitive);
  }
  // Descending columns flip the sign, NULLs included, so there NULLs sort last.
  return part.descending ? -c : c;
}

int TDUDIndexKey::Compare(const uint8_t* a, const uint8_t* b, int columns, bool& truncatedTie) const {
  truncatedTie = false;
  // A negative column count compares every part; otherwise at most that many leading parts.
  const size_t count = columns < 0 ? parts_.size() : std::min(parts_.size(), static_cast<size_t>(columns));
  for (size_t i = 0; i < count; ++i) {
    const Part& part = parts_[i];
    const int c = ComparePart(part, a + part.offset, b + part.offset, part.keySize);
    if (c != 0) return c;
    // Equal cut parts that are non-NULL (equality means b's flag is 0 too) may still differ past
    // the kept bytes, so the comparison stops with truncatedTie set instead of judging later
    // columns.
    if (part.truncated && a[part.offset] == 0) {
      truncatedTie = true;
      return 0;
    }
  }
  return 0;
}

// Compares whole fields at full offsets over every part, so no tie can come from a cut value.
int TDUDIndexKey::CompareFull(const uint8_t* a, const uint8_t* b) const {
  for (const Part& part : parts_) {
    const int c = ComparePart(part, a + part.fullOffset, b + part.fullOffset, part.fieldSize);
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace dud
