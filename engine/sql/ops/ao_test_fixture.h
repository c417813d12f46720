// The fixture of the operator tests: a connected database in a file or in memory, tables filled
// from rows of values, expressions parsed from SQL text, an operator's rows as text and the
// temporary result tables that exist.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/table_dataset.h"
#include "engine/sql/lexer/lexer.h"
#include "engine/sql/ops/ao_base.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/table_driver.h"
#include "platform/db/field.h"

namespace dud::testing {

using Rows = std::vector<std::vector<std::string>>;

class OperatorTest : public ::testing::TestWithParam<Storage> {
 protected:
  // The result tables' database is held by a component of the test, so that each test leaves
  // no connection behind.
  OperatorTest() {
    temporary.SetDatabaseName("TEMP");
    temporary.SetConnected(true);
  }

  // A table of the fields, filled with the rows (a null db::Variant for NULL).
  void MakeTable(const std::string& name, std::initializer_list<TDUDFieldDef> fields,
                 const std::vector<std::vector<db::Variant>>& rows) {
    TDUDLocalCursor(*testDb.database.EngineSession(), testDb.Named(name)).CreateTable(Defs(fields), {}, {});
    TDUDTable table;
    table.SetDatabaseName(testDb.Name());
    table.SetTableName(testDb.Named(name));
    table.Open();
    // One commit for the rows instead of one each (the in-memory database has no transactions).
    const bool batch = GetParam() == Storage::Disk;
    if (batch) testDb.database.StartTransaction();
    for (const auto& row : rows) {
      table.Append();
      for (size_t i = 0; i < row.size(); ++i) table.Fields(static_cast<int>(i)).SetValue(row[i]);
      table.Post();
    }
    if (batch) testDb.database.Commit();
  }

  static std::unique_ptr<TDUDExpression> Parse(const std::string& sql, bool condition) {
    TDUDLexer lexer(sql, nullptr);
    lexer.NextCommand();
    auto expression = std::make_unique<TDUDExpression>();
    if (condition)
      expression->ParseCondition(nullptr, lexer);
    else
      expression->ParseValue(nullptr, lexer);
    return expression;
  }
  static std::unique_ptr<TDUDExpression> Condition(const std::string& sql) { return Parse(sql, true); }
  static std::unique_ptr<TDUDExpression> Value(const std::string& sql) { return Parse(sql, false); }

  // The visible columns of every row, in order; "NULL" for NULL.
  static Rows RowsOf(TDUDAO& ao) {
    Rows rows;
    for (ao.First(); !ao.Eof(); ao.Next()) {
      std::vector<std::string> row;
      for (int column : ao.VisibleColumns()) {
        TDUDVariant value;
        ao.GetColumnValue(value, column);
        row.push_back(value.IsNull() ? "NULL" : value.AsString());
      }
      rows.push_back(row);
    }
    return rows;
  }

  // The names of the temporary result tables that exist.
  static std::vector<std::string> TemporaryTables() {
    TDUDLocalSession session;
    session.DatabaseName = "TEMP";
    session.Connect(true);
    std::vector<std::string> names, temporary;
    session.GetTableNames(names);
    for (const std::string& name : names)
      if (name.starts_with("TEMPORARY_TABLE_")) temporary.push_back(name);
    return temporary;
  }

  TestDatabase testDb{GetParam(), "DbOperators"};
  TDUDDatabase temporary{nullptr, "DbOperatorsTemp"};
};

}  // namespace dud::testing
