/*
 * Provides the base cursor's shared buffer helpers. LayOutBuffers derives every size and offset
 * from the physical field definitions, so it must run before a buffer is allocated or read. The
 * allocators raise while the sizes are still zero. The remaining helpers read and write the areas
 * that follow the record image: the RecordID and flag of a record buffer, and the Modified,
 * Exclusive and field-count header of a key buffer. They turn key buffers into range bounds and
 * search keys, and read field values.
 */
#include "engine/dataset/cursor.h"

#include "engine/core/value_encoding.h"
#include "engine/storage/memory_manager.h"
#include "engine/storage/records/record_buffer.h"

namespace dud {

// Bytes of a record buffer between the record image and the calculated fields: RecordID and flag.
constexpr int32_t kBufferTrailerSize = kRecordIDSize + 1;

TDUDCursor::TDUDCursor(TDUDLocalSession& session, std::string tableName) : session_(session) {
  TableName = std::move(tableName);
  Session = &session;
}

void TDUDCursor::RenameField(const std::string& oldName, const std::string& newName) {
  TDUDFieldDef* field = PhysicalFieldDefs.FindByName(oldName);
  if (field == nullptr) RaiseError(30345, oldName);
  // This check runs after the old name is found, so renaming a field to its own name raises 30346.
  if (PhysicalFieldDefs.FindByName(newName) != nullptr) RaiseError(30346, oldName, newName);
  field->Name = newName;
}

// Takes the pointer by reference and clears it, so the caller's copy cannot be freed twice.
void TDUDCursor::FreeRecordBuffer(uint8_t*& buffer) {
  void* block = buffer;
  MemoryManager().Free(block);
  buffer = nullptr;
}

uint8_t* TDUDCursor::AllocateRecordBuffer() const {
  // RecordBufferSize stays 0 until LayOutBuffers has run.
  if (RecordBufferSize <= 0) RaiseError(10508);
  return static_cast<uint8_t*>(MemoryManager().AllocateZeroed(static_cast<size_t>(RecordBufferSize)));
}

uint8_t* TDUDCursor::AllocateKeyBuffer() const {
  if (KeyBufferSize <= 0) RaiseError(10509);
  return static_cast<uint8_t*>(MemoryManager().AllocateZeroed(static_cast<size_t>(KeyBufferSize)));
}

void TDUDCursor::SetIndexName(const std::string& indexName) {
  indexName_ = indexName;
  const TDUDIndexDef* index = IndexDefs.FindByName(indexName);
  // The name is kept even when no index matches.
  CurrentIndexID = index ? index->ObjectID : -1;
}

// With DataSize 40, the Modified byte is at 40, Exclusive at 41 and the count in bytes 42 to 45.
int32_t TDUDCursor::KeyFieldCount(const uint8_t* keyBuffer) const { return LoadLE<int32_t>(keyBuffer + DataSize + 2); }

void TDUDCursor::SetKeyHeader(uint8_t* keyBuffer, bool modified, bool exclusive, int32_t fieldCount) const {
  keyBuffer[DataSize] = modified ? 1 : 0;
  keyBuffer[DataSize + 1] = exclusive ? 1 : 0;
  StoreLE(keyBuffer + DataSize + 2, fieldCount);
}

void TDUDCursor::SetRange(const uint8_t* startKeyBuffer, const uint8_t* endKeyBuffer) {
  const auto bound = [this](const uint8_t* keyBuffer) {
    TDUDKeyBound result;
    // An unmodified buffer yields a default bound, meaning no limit on that side.
    if (!KeyModified(keyBuffer)) return result;
    // Only the record image is copied; the header bytes are read into separate fields.
    result.Key.assign(keyBuffer, keyBuffer + DataSize);
    result.Exclusive = KeyExclusive(keyBuffer);
    result.FieldCount = KeyFieldCount(keyBuffer);
    return result;
  };
  Range.Start = bound(startKeyBuffer);
  Range.End = bound(endKeyBuffer);
}

void TDUDCursor::SetSearchKey(const uint8_t* keyBuffer) {
  // The Modified byte is not consulted here; the image is always taken.
  SearchKey.assign(keyBuffer, keyBuffer + DataSize);
  SearchFieldCount = KeyFieldCount(keyBuffer);
}

TDUDVariant TDUDCursor::FieldValue(const uint8_t* record, int visibleIndex, bool copy) const {
  const int physical = VisibleFieldDefs.Item(visibleIndex).PhysicalFieldIndex;
  const TDUDFieldDef& field = PhysicalFieldDefs.Item(physical);
  TDUDVariant value(field.BaseType());
  // The null test uses the physical index because the record image is laid out in physical terms;
  // otherwise the value stays a typed NULL.
  if (!IsFieldNull(record, physical))
    value.SetData(record + field.MemoryOffset, field.MemoryDataSize(), copy, field.BaseType());
  return value;
}

void TDUDCursor::RestorePosition(const TDUDCursorPosition& position) {
  AtBOF = position.AtBOF;
  AtEOF = position.AtEOF;
  CurrentRecordID = position.CurrentRecordID;
}

RecordID TDUDCursor::BufferRecordID(const uint8_t* buffer) const {
  // The page number occupies DataSize to DataSize+3 and the record number DataSize+4 to +5; the
  // flag follows at +6.
  return RecordID{LoadLE<int32_t>(buffer + DataSize), LoadLE<uint16_t>(buffer + DataSize + 4)};
}

void TDUDCursor::SetBufferRecordID(uint8_t* buffer, RecordID id) const {
  StoreLE<int32_t>(buffer + DataSize, id.PageNo);
  StoreLE<uint16_t>(buffer + DataSize + 4, id.RecordNo);
}

void TDUDCursor::LayOutBuffers() {
  const int count = PhysicalFieldDefs.Count();
  DataSize = 0;
  if (count > 0) {
    const TDUDFieldDef& last = PhysicalFieldDefs.Item(count - 1);
    // For a last field at offset 30 with 10 bytes, DataSize is 40, RecordBufferSize and
    // CalcFieldsOffset are 47, and KeyBufferSize is 46.
    DataSize = last.MemoryOffset + last.MemoryDataSize();
  }
  FrameworkRecordSize = DataSize + kBufferTrailerSize;
  RecordBufferSize = DataSize + kBufferTrailerSize;
  // Calculated fields start right after the flag byte; RecordBufferSize as set here does not
  // reserve room for them.
  CalcFieldsOffset = DataSize + kBufferTrailerSize;
  // A key buffer reuses the RecordID-sized slot for its 6-byte header.
  KeyBufferSize = DataSize + kRecordIDSize;
  VisibleFieldDefs = PhysicalFieldDefs;
  // Each visible field maps to the physical field at the same position.
  for (int i = 0; i < count; ++i) VisibleFieldDefs.Item(i).PhysicalFieldIndex = i;
}

}  // namespace dud
