// BLOB fields of a field list: checked access by number, the stream descriptor a field gives a
// new compressed BLOB stream, and a walk over the BLOB fields.
#pragma once

#include "engine/core/table_definitions.h"
#include "engine/storage/blobs/compressed_blob_stream.h"

namespace dud {

// The field; a number outside the list raises 10503, a field of another type 10504.
const TDUDFieldDef& BlobField(const TDUDFieldDefs& fields, int fieldNo);

// The field's block size, algorithm and level; nothing stored yet.
TDUDBlobStreamDescriptor BlobDescriptor(const TDUDFieldDef& field);

template <class F>
void ForEachBlobField(const TDUDFieldDefs& fields, F f) {
  for (int i = 0; i < fields.Count(); ++i)
    if (IsBlobBaseType(fields.Item(i).BaseType())) f(i);
}

}  // namespace dud
