/*
 * Seeds, advances and reports a table's auto-increment values and writes default values into new
 * records. The constructor lays out its own copy of the field definitions and sets each field's
 * last value to its initial value. AssignAutoincValues either draws a NULL field's next value from
 * GetNextAutoinc or lifts the last value to a larger explicit one, and records either in the
 * session so GetLastAutoinc can return it. Integer slots are read and written by base type,
 * bounded by that type's range.
 */
#include "engine/storage/records/field_manager.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/value_encoding.h"
#include "engine/storage/records/record_buffer.h"

namespace dud {
namespace {

struct IntegerRange {
  int64_t min;
  int64_t max;
};

// The values an integer base type can hold.
IntegerRange RangeOf(TDUDBaseFieldType type) {
  switch (type) {
    case bftShortInt:
      return {INT8_MIN, INT8_MAX};
    case bftSmallInt:
      return {INT16_MIN, INT16_MAX};
    case bftInteger:
      return {INT32_MIN, INT32_MAX};
    case bftByte:
      return {0, UINT8_MAX};
    case bftWord:
      return {0, UINT16_MAX};
    case bftCardinal:
      return {0, UINT32_MAX};
    default:
      // Every other base type gets the full 64-bit range.
      return {INT64_MIN, INT64_MAX};
  }
}

// Reads an integer slot: signed types sign-extend, unsigned types zero-extend.
int64_t ReadInteger(const uint8_t* slot, TDUDBaseFieldType type) {
  switch (type) {
    case bftShortInt:
      return LoadLE<int8_t>(slot);
    case bftSmallInt:
      return LoadLE<int16_t>(slot);
    case bftInteger:
      return LoadLE<int32_t>(slot);
    case bftByte:
      return LoadLE<uint8_t>(slot);
    case bftWord:
      return LoadLE<uint16_t>(slot);
    case bftCardinal:
      return LoadLE<uint32_t>(slot);
    default:
      return LoadLE<int64_t>(slot);
  }
}

// Writes the low bytes of a value known to fit the slot's type.
void WriteInteger(uint8_t* slot, int32_t size, int64_t value) {
  // Sizes above 8 are capped so the copy never reads past the 64-bit value.
  std::memcpy(slot, &value, static_cast<size_t>(std::min<int32_t>(size, 8)));
}

}  // namespace

TDUDBaseFieldManager::TDUDBaseFieldManager(const TDUDFieldDefs& fields) : fields_(fields) {
  // The layout is computed on the owned copy, so every MemoryOffset and MemoryDataSize used below
  // comes from it.
  fields_.ComputeLayout();
  ResetAutoincValues();
}

void TDUDBaseFieldManager::ResetAutoincValues() {
  lastValues_.assign(static_cast<size_t>(fields_.Count()), 0);
  // Every field gets an entry, auto-increment or not, so a field number indexes lastValues_
  // directly.
  for (int i = 0; i < fields_.Count(); ++i) lastValues_[static_cast<size_t>(i)] = fields_.Item(i).AutoincInitialValue;
}

void TDUDBaseFieldManager::ApplyDefaults(uint8_t* record) const {
  for (int i = 0; i < fields_.Count(); ++i) {
    const TDUDFieldDef& f = fields_.Item(i);
    if (f.DefaultValue.IsNull() || IsBlobBaseType(f.BaseType())) continue;
    // Only string types are converted to the field's size; every other type passes 0.
    const TDUDVariant value = f.DefaultValue.ConvertedTo(f.BaseType(), IsStringBaseType(f.BaseType()) ? f.Size() : 0);
    uint8_t* slot = record + f.MemoryOffset;
    // The slot is zeroed first so bytes GetData leaves unwritten are zero; when GetData fails, the
    // null bit is left as it was.
    std::memset(slot, 0, static_cast<size_t>(f.MemoryDataSize()));
    if (value.GetData(std::span<uint8_t>(slot, static_cast<size_t>(f.MemoryDataSize())))) SetFieldNull(record, i, false);
  }
}

void TDUDBaseFieldManager::AssignAutoincValues(TDUDSessionData& session, uint8_t* record) {
  for (int i = 0; i < fields_.Count(); ++i) {
    const TDUDFieldDef& f = fields_.Item(i);
    if (!IsAutoincAdvancedType(f.AdvancedType())) continue;
    uint8_t* slot = record + f.MemoryOffset;
    int64_t& last = lastValues_[static_cast<size_t>(i)];
    if (IsFieldNull(record, i)) {
      int64_t value = GetNextAutoinc(i);
      WriteInteger(slot, f.MemoryDataSize(), value);
      SetFieldNull(record, i, false);
      session.SetLastAutoincValue(f.ObjectID, value);
    } else {
      int64_t value = ReadInteger(slot, f.BaseType());
      // An explicit value only moves the sequence forward: with last 10 and step 1, an explicit 15
      // makes the next generated value 16, while an explicit 5 changes neither the last value nor
      // the session.
      if (value > last) {
        last = value;
        session.SetLastAutoincValue(f.ObjectID, value);
      }
    }
  }
}

int64_t TDUDBaseFieldManager::GetNextAutoinc(int fieldNo) {
  if (fieldNo < 0) RaiseError(30402, fieldNo);
  if (fieldNo >= fields_.Count()) RaiseError(30403, fieldNo);
  const TDUDFieldDef& f = fields_.Item(fieldNo);
  int64_t& last = lastValues_[static_cast<size_t>(fieldNo)];
  // The field type's own range bounds the sequence too, so a value never has to be truncated.
  const IntegerRange range = RangeOf(f.BaseType());
  // An own maximum of 0 means none; otherwise the smaller bound wins, e.g. a byte field with
  // maximum 300 stops at 255.
  const int64_t maximum = f.AutoincMaxValue != 0 ? std::min(f.AutoincMaxValue, range.max) : range.max;
  const int64_t step = f.AutoincIncrement != 0 ? f.AutoincIncrement : 1;
  int64_t next;
  // A short-int field with last 127 and step 1 gives 128, above 127, so it is beyond; a negative
  // step passing the type's minimum is beyond as well.
  bool beyond = __builtin_add_overflow(last, step, &next) || next > maximum || next < range.min;
  if (beyond) {
    if (!f.AutoincCycled) RaiseError(20160, f.Name);
    // A cycled sequence restarts at its minimum value, pulled into the type's range.
    next = std::clamp(f.AutoincMinValue, range.min, range.max);
  }
  last = next;
  return last;
}

int64_t TDUDBaseFieldManager::GetLastAutoinc(const TDUDSessionData& session, int fieldNo) const {
  if (fieldNo < 0 || fieldNo >= fields_.Count()) RaiseError(30031, fieldNo);
  const TDUDFieldDef& f = fields_.Item(fieldNo);
  std::optional<int64_t> value = session.LastAutoincValue(f.ObjectID);
  if (!value) RaiseError(30012, f.Name);
  return *value;
}

bool TDUDBaseFieldManager::HasBlobFields() const {
  bool found = false;
  for (int i = 0; i < fields_.Count(); ++i) {
    const TDUDFieldDef& f = fields_.Item(i);
    if (!IsBlobBaseType(f.BaseType())) continue;
    // Every blob field is checked, so a bad block size raises even after a good blob field was
    // found.
    if (f.BlobBlockSize <= 0) RaiseError(10421, f.Name);
    found = true;
  }
  return found;
}

}  // namespace dud
