/*
 * Reads and writes visible fields of a dataset's current record as engine values. Both functions
 * map the visible field index to its physical definition first. BLOB-based types go through the
 * dataset's field object, which handles null as an empty field. Every other type is read from, or
 * copied into, the record image at the field's memory offset, and the record's null flag is kept
 * in step. A missing record image raises 10308 on read and 10311 on write.
 */
#include "engine/sql/ops/ao_column_values.h"

#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/storage/records/record_buffer.h"
#include "platform/db/field.h"

namespace dud {

namespace {

// The visible field's PhysicalFieldIndex selects the definition among the physical fields, so
// visible and physical indexes may differ.
const TDUDFieldDef& PhysicalField(const TDUDLocalCursor& cursor, int field) {
  return cursor.PhysicalFieldDefs.Item(cursor.VisibleFieldDefs.Item(field).PhysicalFieldIndex);
}

}  // namespace

void ReadDatasetColumn(TDUDVariant& value, TDUDTable& dataset, int field) {
  const TDUDLocalCursor& cursor = *dataset.Cursor();
  const TDUDFieldDef& definition = PhysicalField(cursor, field);
  if (IsBlobBaseType(definition.BaseType())) {
    value = TDUDVariant(definition.BaseType());
    const db::TField& blob = dataset.Fields(field);
    if (!blob.IsNull()) value.SetString(blob.AsString());
    return;
  }
  const uint8_t* record = dataset.StateRecordImage();
  if (record == nullptr) RaiseError(10308);
  value = cursor.FieldValue(record, field, false);
}

void WriteDatasetColumn(const TDUDVariant& value, TDUDTable& dataset, int field) {
  const TDUDLocalCursor& cursor = *dataset.Cursor();
  const TDUDFieldDef& definition = PhysicalField(cursor, field);
  if (IsBlobBaseType(definition.BaseType())) {
    db::TField& blob = dataset.Fields(field);
    if (value.IsNull())
      blob.Clear();
    else
      blob.SetAsString(value.AsString());
    return;
  }
  uint8_t* record = dataset.StateRecordImage();
  if (record == nullptr) RaiseError(10311);
  const int physical = cursor.VisibleFieldDefs.Item(field).PhysicalFieldIndex;
  uint8_t* slot = record + definition.MemoryOffset;
  const auto slotSize = static_cast<size_t>(definition.MemoryDataSize());
  // The whole slot is zeroed first, so a NULL or a converted value shorter than the slot leaves no
  // bytes of the previous value behind.
  std::memset(slot, 0, slotSize);
  if (value.IsNull()) {
    SetFieldNull(record, physical, true);
    return;
  }
  // The value is converted to the field's base type and size; a conversion that yields NULL is
  // stored as NULL, like a NULL input.
  const TDUDVariant stored = value.ConvertedTo(definition.BaseType(), definition.Size());
  if (stored.IsNull()) {
    SetFieldNull(record, physical, true);
    return;
  }
  // At most the slot's size is copied; a shorter value keeps the zeroed tail.
  std::memcpy(slot, stored.Data(), std::min(slotSize, static_cast<size_t>(stored.DataSize())));
  SetFieldNull(record, physical, false);
}

}  // namespace dud
