/*
 * Checked lookup of BLOB field definitions, and conversion of a field's BLOB settings into the
 * descriptor a compressed BLOB stream opens with.
 */
#include "engine/storage/blobs/blob_field.h"

namespace dud {

const TDUDFieldDef& BlobField(const TDUDFieldDefs& fields, int fieldNo) {
  // Checked before Item is called, so Item never sees a number outside the list.
  if (fieldNo < 0 || fieldNo >= fields.Count()) RaiseError(10503, fieldNo, fields.Count());
  const TDUDFieldDef& field = fields.Item(fieldNo);
  if (!IsBlobBaseType(field.BaseType())) RaiseError(10504, field.Name);
  return field;
}

TDUDBlobStreamDescriptor BlobDescriptor(const TDUDFieldDef& field) {
  TDUDBlobStreamDescriptor descriptor;
  descriptor.BlockSize = field.BlobBlockSize;
  descriptor.Algorithm = field.BlobCompressionAlgorithm;
  // The field's compression mode becomes the level; start position, block count and uncompressed
  // size stay 0.
  descriptor.Level = field.BlobCompressionMode;
  return descriptor;
}

}  // namespace dud
