// Record buffers: the null bitmap at the start of a record, conversion between the memory record
// buffer and the stored record image, record equality, and reading and writing one field in the
// form the dataset's field buffers use.
#pragma once

#include <cstdint>

#include "engine/core/table_definitions.h"

namespace dud {

inline bool IsFieldNull(const uint8_t* record, int fieldNo) {
  return (record[fieldNo / 8] & (1u << (fieldNo % 8))) != 0;
}

inline void SetFieldNull(uint8_t* record, int fieldNo, bool isNull) {
  uint8_t bit = static_cast<uint8_t>(1u << (fieldNo % 8));
  record[fieldNo / 8] = static_cast<uint8_t>(isNull ? record[fieldNo / 8] | bit : record[fieldNo / 8] & ~bit);
}

// Fills a memory record buffer as a new record starts: every field NULL, every other byte 0.
void InitNewRecord(const TDUDFieldDefs& fields, uint8_t* record);

// Stored image from memory buffer and back. Only BLOB fields differ: their 6-byte reference sits
// at the start of the 10-byte memory slot.
void MemoryToDiskRecord(const TDUDFieldDefs& fields, const uint8_t* memory, uint8_t* disk);
void DiskToMemoryRecord(const TDUDFieldDefs& fields, const uint8_t* disk, uint8_t* memory);

// True when both records have the same null bitmap and every non-NULL field holds the same value:
// strings compare up to their terminator, every other type on all its bytes. (Bytes behind a
// string's terminator, the stale bytes of a NULL field and a BLOB's pending-value reference are
// not part of the value.)
bool MemoryRecordsEqual(const TDUDFieldDefs& fields, const uint8_t* a, const uint8_t* b);

// Copies a field's value into the dataset's field buffer; false when the field is NULL. A null
// destination only tests for a value. SHORTINT widens to 16 bits, CARDINAL to 64, SINGLE and
// EXTENDED become doubles; BLOB types copy nothing. A bad field number raises 10000.
bool GetFieldData(int fieldNo, const TDUDFieldDefs& fields, void* dest, const uint8_t* record);

// Writes a field from the dataset's field buffer (the inverse conversions of GetFieldData). A null
// source, or an empty string, makes the field NULL. A bad field number raises 10004.
void SetFieldData(int fieldNo, const TDUDFieldDefs& fields, const void* source, uint8_t* record);

}  // namespace dud
