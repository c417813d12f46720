// Values of the current record of a table dataset as engine values, read from and written into
// its record image. BLOB, MEMO and WIDEMEMO fields go through the dataset's field objects (their
// record slot holds only a reference to the BLOB).
#pragma once

#include "engine/core/variant.h"
#include "engine/dataset/table_dataset.h"

namespace dud {

// The value of visible field `field` of the dataset's current record; borrowed from the record
// (valid until the dataset moves) except for BLOB fields.
void ReadDatasetColumn(TDUDVariant& value, TDUDTable& dataset, int field);
// Stores the value, converted to the field's type, into visible field `field` of the record being
// inserted or edited.
void WriteDatasetColumn(const TDUDVariant& value, TDUDTable& dataset, int field);

}  // namespace dud
