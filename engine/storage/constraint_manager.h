// A table's constraints: installing resolves what each one names and gives unnamed ones a name;
// checking a record visits them in list order.
#pragma once

#include "engine/dataset/table_definitions.h"
#include "engine/storage/record_id.h"

namespace dud {

class TDUDBaseConstraintManager {
 public:
  // Copies the definitions, stores the table name in each, resolves the index and fields each one
  // names (storing their object ids) and names the unnamed ones.
  TDUDBaseConstraintManager(const TDUDConstraintDefs& constraints, const std::string& tableName,
                            const TDUDFieldDefs& fields, const TDUDIndexDefs& indexes);

  const TDUDConstraintDefs& Constraints() const { return constraints_; }

  // True when the record violates no constraint. With raiseErrors, a violation raises its message;
  // otherwise the first violation returns false.
  bool CheckConstraints(const TDUDFieldDefs& fields, const uint8_t* record, bool raiseErrors) const;

 private:
  void Resolve(TDUDConstraintDef& constraint, const TDUDFieldDefs& fields, const TDUDIndexDefs& indexes);
  void Name(TDUDConstraintDef& constraint);

  TDUDConstraintDefs constraints_;
  std::string tableName_;
};

}  // namespace dud
