/*
 * Converts records between the memory layout and the stored layout, compares memory records, and
 * reads and writes single fields. Both layouts start with the same null bitmap. Each conversion
 * copies that bitmap whole, then copies each field's stored bytes between its two offsets. Field
 * reads and writes check the bitmap first, and a few numeric types are converted to or from the
 * wider form the dataset's buffers use.
 */
#include "engine/storage/records/record_buffer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/value_encoding.h"

namespace dud {
namespace {

// Length in bytes of a zero-terminated string slot, terminator excluded, never past the slot.
size_t TerminatedLength(const uint8_t* slot, int32_t slotSize, bool wide) {
  // A narrow string ends at the first zero byte. When the slot holds no zero, the whole slot
  // counts, so a missing terminator never leads past the slot.
  if (!wide) {
    const size_t size = static_cast<size_t>(std::max(slotSize, 0));
    const void* end = std::memchr(slot, 0, size);
    return end == nullptr ? size : static_cast<size_t>(static_cast<const uint8_t*>(end) - slot);
  }
  // Wide strings advance in 2-byte units and end at a unit whose two bytes are both zero. For
  // example, a 6-byte slot holding 'a',0,'b',0,0,0 gives 4. A trailing odd byte is never examined.
  const size_t unit = 2;
  size_t length = 0;
  while (length + unit <= static_cast<size_t>(slotSize) &&
         (slot[length] != 0 || slot[length + 1] != 0))
    length += unit;
  return length;
}

}  // namespace

void InitNewRecord(const TDUDFieldDefs& fields, uint8_t* record) {
  std::memset(record, 0, static_cast<size_t>(fields.MemoryRecordSize()));
  for (int i = 0; i < fields.Count(); ++i) SetFieldNull(record, i, true);
}

void MemoryToDiskRecord(const TDUDFieldDefs& fields, const uint8_t* memory, uint8_t* disk) {
  std::memset(disk, 0, static_cast<size_t>(fields.DiskRecordSize()));
  // The null bitmap has the same size and place in both layouts, so it is copied unchanged.
  std::memcpy(disk, memory, static_cast<size_t>(fields.NullBitmapSize()));
  for (int i = 0; i < fields.Count(); ++i) {
    const TDUDFieldDef& f = fields.Item(i);
    // Only DiskDataSize bytes move for each field, so the part of a BLOB's memory slot past its
    // stored reference is dropped here.
    std::memcpy(disk + f.DiskOffset, memory + f.MemoryOffset, static_cast<size_t>(f.DiskDataSize()));
  }
}

void DiskToMemoryRecord(const TDUDFieldDefs& fields, const uint8_t* disk, uint8_t* memory) {
  // Zeroing the buffer first is what leaves the tail of each BLOB memory slot at 0 once its stored
  // bytes come back.
  std::memset(memory, 0, static_cast<size_t>(fields.MemoryRecordSize()));
  std::memcpy(memory, disk, static_cast<size_t>(fields.NullBitmapSize()));
  for (int i = 0; i < fields.Count(); ++i) {
    const TDUDFieldDef& f = fields.Item(i);
    std::memcpy(memory + f.MemoryOffset, disk + f.DiskOffset, static_cast<size_t>(f.DiskDataSize()));
  }
}

bool MemoryRecordsEqual(const TDUDFieldDefs& fields, const uint8_t* a, const uint8_t* b) {
  // Equal bitmaps mean a field is NULL in both records or in neither, so testing record a alone
  // below is enough.
  if (std::memcmp(a, b, static_cast<size_t>(fields.NullBitmapSize())) != 0) return false;
  for (int i = 0; i < fields.Count(); ++i) {
    if (IsFieldNull(a, i)) continue;
    const TDUDFieldDef& f = fields.Item(i);
    const uint8_t* slotA = a + f.MemoryOffset;
    const uint8_t* slotB = b + f.MemoryOffset;
    size_t length = static_cast<size_t>(f.MemoryDataSize());
    // A BLOB's value is its stored reference; the rest of the slot points at the value as this
    // buffer last read or wrote it.
    if (IsBlobAdvancedType(f.AdvancedType())) length = kBlobDiskSize;
    if (IsStringBaseType(f.BaseType())) {
      bool wide = IsWideStringBaseType(f.BaseType());
      // For strings, the terminated length replaces the slot size. Differing lengths end the
      // comparison, and equal lengths compare only those bytes, so "abc" followed by different
      // leftover bytes still counts as equal.
      length = TerminatedLength(slotA, f.MemoryDataSize(), wide);
      if (length != TerminatedLength(slotB, f.MemoryDataSize(), wide)) return false;
    }
    if (std::memcmp(slotA, slotB, length) != 0) return false;
  }
  return true;
}

bool GetFieldData(int fieldNo, const TDUDFieldDefs& fields, void* dest, const uint8_t* record) {
  if (fieldNo < 0 || fieldNo >= fields.Count()) RaiseError(10000, fieldNo, fields.Count());
  if (IsFieldNull(record, fieldNo)) return false;
  if (dest == nullptr) return true;
  const TDUDFieldDef& f = fields.Item(fieldNo);
  if (IsBlobAdvancedType(f.AdvancedType())) return true;
  const uint8_t* slot = record + f.MemoryOffset;
  switch (f.BaseType()) {
    case bftShortInt:
      // Each converting case reads the slot's narrow form and writes the wider form. The
      // destination must therefore hold the wide size (2, 8, 8 and 8 bytes), not the slot size.
      StoreLE<int16_t>(dest, LoadLE<int8_t>(slot));
      break;
    case bftCardinal:
      StoreLE<int64_t>(dest, LoadLE<uint32_t>(slot));
      break;
    case bftSingle:
      StoreLE<double>(dest, LoadLE<float>(slot));
      break;
    case bftExtended:
      StoreLE<double>(dest, ExtendedToDouble(slot));
      break;
    default:
      // Every other type copies the whole slot. For strings this includes the terminator, for
      // example 11 bytes for a 10-character string.
      std::memcpy(dest, slot, static_cast<size_t>(f.MemoryDataSize()));
      break;
  }
  return true;
}

void SetFieldData(int fieldNo, const TDUDFieldDefs& fields, const void* source, uint8_t* record) {
  if (fieldNo < 0 || fieldNo >= fields.Count()) RaiseError(10004, fieldNo, fields.Count());
  const TDUDFieldDef& f = fields.Item(fieldNo);
  const auto* src = static_cast<const uint8_t*>(source);
  const TDUDAdvancedFieldType type = f.AdvancedType();
  bool empty = false;
  // For these three types, a zero first byte means empty. The wide test below needs both bytes of
  // the first unit to be zero.
  if (src != nullptr && (type == aftChar || type == aftString || type == aftGuid)) empty = src[0] == 0;
  if (src != nullptr && IsWideStringAdvancedType(type)) empty = src[0] == 0 && src[1] == 0;
  // Becoming NULL changes only the bitmap bit and leaves the slot's old bytes in place, which is
  // why comparisons skip NULL fields.
  if (src == nullptr || empty) {
    SetFieldNull(record, fieldNo, true);
    return;
  }
  SetFieldNull(record, fieldNo, false);
  uint8_t* slot = record + f.MemoryOffset;
  switch (f.BaseType()) {
    case bftShortInt:
      StoreLE<int8_t>(slot, static_cast<int8_t>(LoadLE<int16_t>(src)));
      break;
    case bftCardinal:
      // Only the low 32 bits are kept, so 0x1FFFFFFFF is stored as 0xFFFFFFFF.
      StoreLE<uint32_t>(slot, static_cast<uint32_t>(LoadLE<uint64_t>(src)));
      break;
    case bftSingle:
      StoreLE<float>(slot, DoubleToSingle(LoadLE<double>(src)));
      break;
    case bftExtended:
      DoubleToExtended(LoadLE<double>(src), slot);
      break;
    default:
      if (IsStringBaseType(f.BaseType())) {
        // Strings are copied up to their terminator (the source may be shorter than the slot) and
        // the slot is zero-filled behind it, so it always ends in a terminator.
        const bool wide = IsWideStringBaseType(f.BaseType());
        // The limit is one unit short of the slot. An 11-byte slot accepts at most 10 bytes from
        // the source, and a longer source is cut there.
        const size_t length = TerminatedLength(src, f.MemoryDataSize() - (wide ? 2 : 1), wide);
        std::memset(slot, 0, static_cast<size_t>(f.MemoryDataSize()));
        std::memcpy(slot, src, length);
      } else {
        std::memcpy(slot, src, static_cast<size_t>(f.MemoryDataSize()));
      }
      break;
  }
}

}  // namespace dud
