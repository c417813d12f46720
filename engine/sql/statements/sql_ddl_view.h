// CREATE VIEW and DROP VIEW.
//
//   CREATE VIEW [IF NOT EXISTS] [MEMORY] name [ '(' column { ',' column } ')' ] AS query
//   DROP VIEW [IF EXISTS] [MEMORY] name
//
// A view is a query kept by name in its database (the database file, or "MEMORY" for as long as
// the process runs) and read in FROM lists like a table. Its query is checked when the view is
// created: it must build (every table, view and column it names exists), hold no parameters and
// write INTO no table. A view and a table never share a name. While a view reads a table or
// another view of its database, that one cannot be dropped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/parser/sql_processor_grammar.h"

namespace dud {

// Made on the token after CREATE VIEW.
class TDUDDDLCreateView : public TDUDSQLGrammarCommand {
 public:
  using TDUDSQLGrammarCommand::TDUDSQLGrammarCommand;
  void Parse() override;
  void Execute(bool requestLive, bool& readOnly) override;

  const std::string& ViewName() const { return name_; }
  const std::vector<std::string>& Columns() const { return columns_; }
  // The query as it is stored: its tokens written back as text.
  const std::string& QueryText() const { return text_; }

 private:
  void ReadColumnList();
  void ReadQuery();

  std::string name_;
  bool inMemory_ = false;
  bool ifNotExists_ = false;
  std::vector<std::string> columns_;
  std::string text_;
};

// Made on the token after DROP VIEW.
class TDUDDDLDropView : public TDUDSQLGrammarCommand {
 public:
  using TDUDSQLGrammarCommand::TDUDSQLGrammarCommand;
  void Parse() override;
  void Execute(bool requestLive, bool& readOnly) override;

 private:
  std::string name_;
  bool inMemory_ = false;
  bool ifExists_ = false;
};

}  // namespace dud
