/*
 * Holds a copy of a table's index definitions, looks them up by object id and renames fields
 * inside them.
 */
#include "engine/storage/index_manager.h"

namespace dud {

TDUDBaseIndexManager::TDUDBaseIndexManager(const TDUDIndexDefs& indexes) : indexDefs_(indexes) {
  // Any definition at all raises 30035, so only an empty list can be installed.
  if (indexDefs_.Count() > 0) RaiseError(30035);
}

const TDUDIndexDef& TDUDBaseIndexManager::IndexByID(int32_t indexID) const {
  const TDUDIndexDef* def = indexDefs_.FindByObjectID(indexID);
  if (def == nullptr) RaiseError(20018);
  return *def;
}

void TDUDBaseIndexManager::RenameField(std::string_view oldName, const std::string& newName) {
  // Names match without regard to ASCII case; every matching column of every index is renamed.
  for (int i = 0; i < indexDefs_.Count(); ++i)
    for (TDUDIndexColumn& column : indexDefs_.Item(i).Columns)
      if (AsciiEqualIgnoringCase(column.FieldName, oldName)) column.FieldName = newName;
}

}  // namespace dud
