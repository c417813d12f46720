// A table's constraints: installing resolves what each one names and gives unnamed ones a name;
// checking a record visits them in list order.
#pragma once

#include "engine/core/table_definitions.h"
#include "engine/storage/records/record_id.h"

namespace dud {

class TDUDBaseIndexManager;

// What checking a record needs besides the record: the indexes that find duplicates, the session,
// the record being updated (none for an insert) and whether the table holds records at all.
struct TDUDConstraintCheck {
  TDUDBaseIndexManager* Indexes = nullptr;
  int32_t SessionID = 0;
  RecordID Self;
  bool TableHasRecords = false;
};

class TDUDBaseConstraintManager {
 public:
  // Copies the definitions, stores the table name in each, resolves the index and fields each one
  // names (storing their object ids) and names the unnamed ones.
  TDUDBaseConstraintManager(const TDUDConstraintDefs& constraints, const std::string& tableName,
                            const TDUDFieldDefs& fields, const TDUDIndexDefs& indexes);

  const TDUDConstraintDefs& Constraints() const { return constraints_; }

  // True when the record violates no constraint. With raiseErrors, a violation raises its message;
  // otherwise the first violation returns false.
  bool CheckConstraints(const TDUDFieldDefs& fields, const uint8_t* record, bool raiseErrors,
                        const TDUDConstraintCheck& check) const;

  // The primary key or unique constraint an index with that flag brings: "C_PK" or "C_Unique",
  // then "$" and each column's field name, naming the index and listing its fields.
  void AddIndexConstraint(const TDUDIndexDef& index, int32_t objectID, const TDUDFieldDefs& fields,
                          const TDUDIndexDefs& indexes);
  // Removes the first primary key or unique constraint that names the index.
  void RemoveIndexConstraint(int32_t indexID);
  // A field was renamed: every constraint that names it names it by the new name (the constraints
  // keep their own names).
  void RenameField(std::string_view oldName, const std::string& newName);

 private:
  void Resolve(TDUDConstraintDef& constraint, const TDUDFieldDefs& fields, const TDUDIndexDefs& indexes);
  void Name(TDUDConstraintDef& constraint);

  TDUDConstraintDefs constraints_;
  std::string tableName_;
};

}  // namespace dud
