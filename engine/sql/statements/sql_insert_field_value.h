// Storing an engine value into a field of a table dataset, as the data-changing statements do.
#pragma once

#include "engine/core/variant.h"
#include "engine/dataset/table_dataset.h"

namespace dud {

// NULL clears the field; date and time columns take a date-time value, BLOB and GRAPHIC columns
// (and wide memos) the raw bytes, memos the text, LARGEINT columns a 64-bit integer, every other
// column the value as the host program would hand it in. `table` must be in edit or insert mode.
void StoreFieldValue(TDUDTable& table, db::TField& field, const TDUDVariant& value);

}  // namespace dud
