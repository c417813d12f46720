/*
 * Derives a field's type data and sizes from its declared type, and lays out a record's null
 * bitmap and field offsets from a field list.
 */
#include "engine/core/table_definitions.h"

namespace dud {

TDUDFieldDef::TDUDFieldDef(std::string name, TDUDAdvancedFieldType type, int32_t size) {
  Name = std::move(name);
  SetType(type, size);
}

void TDUDFieldDef::SetType(TDUDAdvancedFieldType type, int32_t size) {
  TDUDBaseFieldType base = BaseTypeOf(type);
  if (base == bftUnknown) RaiseError(30007, AdvancedTypeName(type));
  advancedType_ = type;
  baseType_ = base;
  size_ = size;
  memoryDataSize_ = dud::MemoryDataSize(base, size);
  diskDataSize_ = dud::DiskDataSize(base, size);
  // Only string base types give their size to the default value; the others pass 0.
  DefaultValue = TDUDVariant(base, IsStringBaseType(base) ? size : 0);
}

void TDUDFieldDefs::ComputeLayout() {
  // One null bit per field, rounded up to whole bytes: 9 fields need 2 bytes, so the first field
  // starts at offset 2 in both layouts.
  nullBitmapSize_ = (Count() + 7) / 8;
  int32_t memoryOffset = nullBitmapSize_;
  int32_t diskOffset = nullBitmapSize_;
  for (int i = 0; i < Count(); ++i) {
    TDUDFieldDef& field = Item(i);
    field.MemoryOffset = memoryOffset;
    field.DiskOffset = diskOffset;
    memoryOffset += field.MemoryDataSize();
    diskOffset += field.DiskDataSize();
  }
  memoryRecordSize_ = memoryOffset;
  diskRecordSize_ = diskOffset;
}

}  // namespace dud
