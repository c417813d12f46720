// CREATE INDEX and DROP INDEX.
//
//   CREATE [UNIQUE] INDEX [IF NOT EXISTS] name ON table '(' index-columns [PASSWORD 'text'] ')'
//   DROP INDEX [IF EXISTS] [table '.'] index [PASSWORD 'text']
//
// IF NOT EXISTS leaves an index of that name on the table as it is; IF EXISTS passes over a
// missing table or index. An index named without its table must be the only index of that name
// in the database (31011 when several tables have one, 31010 when none has).
//
// A password is read and kept with the statement; tables have none of their own (the database
// file carries the password), so it takes no part in running the statement.
#pragma once

#include <string>
#include <vector>

#include "engine/sql/parser/sql_processor_grammar.h"
#include "engine/sql/statements/sql_ddl_definitions.h"

namespace dud {

// Made on the token after CREATE.
class TDUDDDLCreateIndex : public TDUDSQLGrammarCommand {
 public:
  using TDUDSQLGrammarCommand::TDUDSQLGrammarCommand;
  void Parse() override;
  void Execute(bool requestLive, bool& readOnly) override;

  const std::string& Password() const { return password_; }

 private:
  TSQLIndexDef index_;
  std::string tableName_;
  std::string password_;
  bool ifNotExists_ = false;
};

// Made on the token after DROP INDEX.
class TDUDDDLDropIndex : public TDUDSQLGrammarCommand {
 public:
  using TDUDSQLGrammarCommand::TDUDSQLGrammarCommand;
  void Parse() override;
  void Execute(bool requestLive, bool& readOnly) override;

  const std::string& Password() const { return password_; }

 private:
  // The table of the database that has an index named indexName_; empty when none has and IF
  // EXISTS was written.
  std::string TableOfIndex() const;

  // Empty when the index was named alone.
  std::string tableName_;
  std::string indexName_;
  std::string password_;
  bool ifExists_ = false;
};

}  // namespace dud
