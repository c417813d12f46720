// Turns the advanced definitions of a table about to be created into engine definitions: values
// and sizes made consistent with the types, every field checked, then the engine field, index and
// constraint definitions built. Nothing here touches a database, so a table is checked completely
// before anything of an existing one is replaced.
#pragma once

#include <string>

#include "engine/dataset/adv_field_defs.h"
#include "engine/dataset/adv_index_defs.h"

namespace dud {

// Default, minimum and maximum values that are set (not NULL, not empty text) are converted to the
// field's base type, the others become NULL of it; a size is kept only by sized types, and GUID
// fields get size 38.
void NormaliseAdvFieldDefs(TDUDAdvFieldDefs& fields);
// A sized field of size 0 raises 30453; a compressed BLOB field with a mode outside 1..9 20257.
void CheckAdvFieldDefs(const TDUDAdvFieldDefs& fields, const std::string& tableName);
// Every column's maximum indexed size becomes 20 when it is not positive or when its field is
// known and of a type without a size.
void NormaliseMaxIndexedSizes(TDUDAdvIndexDefs& indexes, const TDUDAdvFieldDefs& fields);

struct TDUDTableDefinitions {
  TDUDFieldDefs Fields;
  TDUDIndexDefs Indexes;
  TDUDConstraintDefs Constraints;
};

// The engine definitions of the table: a field per advanced field; unless the table is
// temporary, a not-null constraint per required field and a check constraint per field with a
// minimum or maximum; per primary or unique index its key constraint. Constraint names carry
// `tableName`, the name the table ends up with.
TDUDTableDefinitions BuildTableDefinitions(const TDUDAdvFieldDefs& fields, const TDUDAdvIndexDefs& indexes,
                                           const std::string& tableName, bool temporary);

}  // namespace dud
