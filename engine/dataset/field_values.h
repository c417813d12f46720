// Field values between an engine record image and the dataset framework's values: text becomes
// UTF-8 (8-bit strings are Windows-1252 inside the engine, wide strings UTF-16), dates become
// date-time values (days since 1899-12-30), everything else the framework field's stored form.
// BLOB fields are not read here: their values go through the cursor's BLOB streams.
#pragma once

#include <cstdint>

#include "engine/core/table_definitions.h"
#include "platform/db/dataset_types.h"
#include "platform/db/variant.h"

namespace dud {

// The value of visible field `fieldIndex` (0-based) of the record; Null when the field is NULL.
db::Variant ReadFieldValue(const TDUDFieldDefs& fields, int fieldIndex, const uint8_t* record);

// Writes the value into the record; a null value (or empty text) sets the field's null bit. Text
// longer than the field is cut to its size in characters.
void WriteFieldValue(const TDUDFieldDefs& fields, int fieldIndex, const db::Variant& value, uint8_t* record);

}  // namespace dud
