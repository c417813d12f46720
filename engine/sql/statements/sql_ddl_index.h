// CREATE INDEX and DROP INDEX.
//
//   CREATE [UNIQUE] INDEX [IF NOT EXISTS] name ON table '(' index-columns [PASSWORD 'text'] ')'
//   DROP INDEX [IF EXISTS] table '.' index [PASSWORD 'text']
//
// IF NOT EXISTS leaves an index of that name on the table as it is; IF EXISTS passes over a
// missing table or index.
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
  std::string tableName_;
  std::string indexName_;
  std::string password_;
  bool ifExists_ = false;
};

}  // namespace dud
