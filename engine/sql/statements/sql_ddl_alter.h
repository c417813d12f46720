// ALTER TABLE and RENAME TABLE.
//
//   ALTER TABLE table ADD list | DROP [ '(' | COLUMN ] column { ',' column } [ ')' ] | MODIFY list
//                     | RENAME [COLUMN] old TO new | RENAME TO new
//   RENAME [TABLE] old TO new                       the same as ALTER TABLE old RENAME TO new
#pragma once

#include <string>
#include <vector>

#include "engine/sql/statements/sql_ddl_table_manipulation.h"

namespace dud {

enum class TDUDAlterAction { Add, Drop, Modify, RenameColumn, RenameTable };

class TDUDDDLAlterTable : public TDUDDDLTableManipulation {
 public:
  using TDUDDDLTableManipulation::TDUDDDLTableManipulation;
  void Parse() override;
  // ADD, DROP and MODIFY change the table's definitions and rebuild it with its records.
  void Execute(bool requestLive, bool& readOnly) override;

 protected:
  TDUDAlterAction action_ = TDUDAlterAction::Add;
  std::string newName_;

 private:
  void ReadDropList();
  // Applies ADD, DROP or MODIFY to the table's definitions; false when nothing changes.
  bool ChangeDefinitions(TDUDTable& table) const;

  std::vector<std::string> dropColumns_;
  std::string oldColumnName_;
};

class TDUDDDLRenameTable : public TDUDDDLAlterTable {
 public:
  using TDUDDDLAlterTable::TDUDDDLAlterTable;
  void Parse() override;
};

}  // namespace dud
