// A table's index definitions. The index objects themselves (B-trees on the table's index pages)
// are opened through this manager; this engine does not build them yet, so a table can only be
// given index definitions once they are.
#pragma once

#include "engine/dataset/table_definitions.h"

namespace dud {

class TDUDBaseIndexManager {
 public:
  // Copies the definitions. Definitions whose index would have to be built raise 30035 ("Not
  // implemented yet") until B-tree indexes exist.
  explicit TDUDBaseIndexManager(const TDUDIndexDefs& indexes);

  const TDUDIndexDefs& IndexDefs() const { return indexDefs_; }
  // The definition of an index by object id; an unknown id raises 20018.
  const TDUDIndexDef& IndexByID(int32_t indexID) const;
  // Gives every index column naming the old field the new name.
  void RenameField(std::string_view oldName, const std::string& newName);

 private:
  TDUDIndexDefs indexDefs_;
};

}  // namespace dud
