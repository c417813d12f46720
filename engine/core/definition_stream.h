// The stored forms of table definitions (little-endian; a short string is one length byte and
// that many Windows-1252 characters):
//   meta object   name (short string), object id (int32)
//   field         meta; base type (1), declared type (1), size (4); for BLOB base types only:
//                 compression algorithm (1), compression mode (1), block size (4); auto-increment
//                 increment, initial value, minimum, maximum (8 each), cycled (1); default value
//   index         meta; kind (1), unique (1), primary (1), column count (4), root page (4); per
//                 column: field name, descending (1), case-insensitive (1), maximum indexed size (4)
//   not null,     meta; the three object ids (4 each); each of the three names as one byte
//   check         n = length + 1 and then the short string (n bytes); check: minimum, maximum
//   unique,       meta; the three object ids; each of the three names as int32 n = length + 1 and
//   primary       the short string; column count (4); per column: id (4), int32 n, short string
//   lists         count (4) and the items; constraints each preceded by their kind (1); an index
//                 list holds only its non-temporary indexes.
// Reading raises an engine error for a stream that ends early or holds values no writer produces.
#pragma once

#include "engine/core/byte_stream.h"
#include "engine/core/table_definitions.h"

namespace dud {

void SaveFieldDefs(ByteSink& stream, const TDUDFieldDefs& fields);
TDUDFieldDefs LoadFieldDefs(ByteSource& stream);
void SaveIndexDefs(ByteSink& stream, const TDUDIndexDefs& indexes);
TDUDIndexDefs LoadIndexDefs(ByteSource& stream);
void SaveConstraintDefs(ByteSink& stream, const TDUDConstraintDefs& constraints);
TDUDConstraintDefs LoadConstraintDefs(ByteSource& stream);

}  // namespace dud
