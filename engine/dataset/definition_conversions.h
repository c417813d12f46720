// Conversions between the three forms of a table's structure: the engine definitions the storage
// keeps, the advanced definitions a table dataset edits, and the framework's FieldDefs/IndexDefs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dataset/adv_field_defs.h"
#include "engine/dataset/adv_index_defs.h"
#include "platform/db/field_defs.h"

namespace dud {

// The string types, GUID, BYTES and VARBYTES: the types whose size the definition gives.
bool IsSizedAdvancedType(TDUDAdvancedFieldType type);

// ----- Framework definitions <-> advanced definitions

// Name, declared type (30289 for a dataset type without one), size (38 for GUID) and Required.
TDUDAdvFieldDefs AdvFieldDefsFromFieldDefs(const db::TFieldDefs& fieldDefs);
void FieldDefsFromAdvFieldDefs(const TDUDAdvFieldDefs& fields, db::TFieldDefs& fieldDefs);
TDUDAdvIndexDefs AdvIndexDefsFromIndexDefs(const db::TIndexDefs& indexDefs);
void IndexDefsFromAdvIndexDefs(const TDUDAdvIndexDefs& indexes, db::TIndexDefs& indexDefs);

// ----- Engine definitions -> dataset definitions

// Name, dataset type and size (sized types only); a not-null constraint on a field makes it
// Required, except for auto-increment fields, whose value the engine always supplies.
void FieldDefsFromEngine(const TDUDFieldDefs& fields, const TDUDConstraintDefs& constraints,
                         db::TFieldDefs& fieldDefs);
// Everything a field definition holds; not-null constraints set Required (30032 for a field id
// not in the list), check constraints the minimum and maximum (30329 likewise).
TDUDAdvFieldDefs AdvFieldDefsFromEngine(const TDUDFieldDefs& fields, const TDUDConstraintDefs& constraints);
// Column lists joined with ";". Options: ixUnique and ixPrimary as stored, and ixDescending or
// ixCaseInsensitive when every column is so, which is how such an index was declared.
TDUDAdvIndexDefs AdvIndexDefsFromEngine(const TDUDIndexDefs& indexes);

// ----- Index definitions

// Splits a field list at ";" and "," into names (blanks around names dropped).
std::vector<std::string> SplitFieldList(std::string_view list);

// The number at `position` (from 0) of a ";" list of maximum indexed sizes; none when the entry
// is missing or not a number.
std::optional<int32_t> MaxIndexedSizeAt(std::string_view sizes, size_t position);

// The engine definition of an index over fields of the table (`tableFields`): an empty name
// raises 20048, an empty field list 20049, a field the table lacks 20050. A column is descending
// when named in `descFields` or with ixDescending, case-insensitive likewise; its maximum indexed
// size is the entry at its position in `maxIndexedSizes` when present, else 20.
TDUDIndexDef BuildIndexDef(const TDUDAdvIndexDef& index, const std::vector<std::string>& tableFields);

}  // namespace dud
