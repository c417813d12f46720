// TDUDDDLTableManipulation: the base of CREATE, DROP, TRUNCATE and ALTER TABLE: the table name
// (optionally in memory or in a named database file) and the column definition list with its
// column options and table constraints.
//
//   table       := [MEMORY] [file '.'] name
//   list        := '(' element { ',' element } ')'
//   element     := PRIMARY [KEY] [name] '(' index-columns ')'
//                | [UNIQUE] INDEX [name] '(' index-columns ')'
//                | [IF NOT EXISTS] name type { option }
//   type        := type-name [ '(' size ')' ]            size required by the string and byte types
//                | AUTOINC-type [ '(' autoinc-item { [','] autoinc-item } ')' ]
//   option      := NOT NULL | NULL | DEFAULT token | MINVALUE n | NOMINVALUE | MAXVALUE n
//                | NOMAXVALUE | BLOBBLOCKSIZE n | BLOBCOMPRESSIONMODE n
//                | BLOBCOMPRESSIONALGORITHM name | PRIMARY [KEY] | UNIQUE
#pragma once

#include <memory>
#include <string>

#include "engine/sql/parser/sql_processor_grammar.h"
#include "engine/sql/sql_processor_table.h"
#include "engine/sql/statements/sql_statement_database.h"
#include "engine/sql/statements/sql_ddl_definitions.h"

namespace dud {

class TDUDDDLTableManipulation : public TDUDSQLGrammarCommand {
 public:
  using TDUDSQLGrammarCommand::TDUDSQLGrammarCommand;

  const std::string& TableName() const { return tableName_; }
  const TSQLFieldDefs& FieldDefs() const { return fieldDefs_; }
  const TSQLIndexDefs& IndexDefs() const { return indexDefs_; }

 protected:
  void ReadTableName();
  void ReadColumnDefinitionList();
  // The statement's table, prepared closed.
  std::unique_ptr<TDUDStatementTable> Target() const;
  // The catalog of the statement's database; none for a table in a named database file, which
  // holds no views.
  std::unique_ptr<TDUDStatementDatabase> Catalog() const;
  // Adds the column definitions and the constraints to the table's advanced definitions.
  void AddDefinitions(TDUDTable& table) const;

 private:
  void ExpectOpenParenthesis();
  // "')' or ','" where a list goes on or ends.
  [[noreturn]] void ListSeparatorExpected() const;
  void ReadTableConstraint();
  void ReadColumnDefinition();
  void ReadFieldType(TSQLFieldDef& field);
  void ReadSize(TSQLFieldDef& field);
  void ReadAutoincItems(TSQLFieldDef& field);
  void ReadAutoincItem(TSQLFieldDef& field);
  // One option; false when the token starts none.
  bool ReadColumnOption(TSQLFieldDef& field);
  void ReadDefault(TSQLFieldDef& field);
  void AddColumnIndex(const TSQLFieldDef& field, bool primary);

  // Empty unless the table name was qualified by a database file.
  std::string databaseFileName_;
  std::string tableName_;
  bool inMemory_ = false;
  TSQLFieldDefs fieldDefs_;
  TSQLIndexDefs indexDefs_;
};

}  // namespace dud
