// CREATE TABLE, DROP TABLE and TRUNCATE TABLE. Each is made on the token after its dispatch words
// (after TRUNCATE for TRUNCATE [TABLE]).
#pragma once

#include "engine/sql/statements/sql_ddl_table_manipulation.h"

namespace dud {

// CREATE TABLE [IF NOT EXISTS] table list
class TDUDDDLCreateTable : public TDUDDDLTableManipulation {
 public:
  using TDUDDDLTableManipulation::TDUDDDLTableManipulation;
  void Parse() override;
  // An existing table raises 30247, unless IF NOT EXISTS was written: then nothing happens.
  void Execute(bool requestLive, bool& readOnly) override;

 private:
  bool ifNotExists_ = false;
};

// DROP TABLE [IF EXISTS] table: a missing table is no error either way.
class TDUDDDLDropTable : public TDUDDDLTableManipulation {
 public:
  using TDUDDDLTableManipulation::TDUDDDLTableManipulation;
  void Parse() override;
  void Execute(bool requestLive, bool& readOnly) override;
};

// TRUNCATE [TABLE] table: removes every record of an existing table.
class TDUDDDLTruncateTable : public TDUDDDLTableManipulation {
 public:
  using TDUDDDLTableManipulation::TDUDDDLTableManipulation;
  void Parse() override;
  void Execute(bool requestLive, bool& readOnly) override;
};

}  // namespace dud
