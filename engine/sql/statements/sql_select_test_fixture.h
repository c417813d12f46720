// The fixture of the query tests: tables in a database file or in memory, and queries read from
// SQL text by the statement the processor makes for them, run with parameters, their results as
// text. In the SQL text "$NAME" stands for the test's table NAME.
#pragma once

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/sql/ops/ao_test_fixture.h"
#include "engine/sql/statements/sql_union.h"
#include "engine/testing/error_capture.h"

namespace dud::testing {

class SelectTest : public OperatorTest {
 protected:
  struct Result {
    std::vector<std::string> names;
    Rows rows;
    bool readOnly = false;
  };

  // The text with every "$NAME" replaced by the test's name of table NAME.
  std::string Sql(const std::string& text) const {
    std::string out;
    std::smatch match;
    std::string rest = text;
    static const std::regex table(R"(\$(\w+))");
    while (std::regex_search(rest, match, table)) {
      out += match.prefix().str() + testDb.Named(match[1].str());
      rest = match.suffix().str();
    }
    return out + rest;
  }

  TDUDSQLParam& Param(const std::string& name) {
    TDUDSQLParam& param = params.AddParam();
    param.SetName(name);
    return param;
  }

  // Reads the query (the statement of the last call stays until the next one).
  TDUDSQLUnion& Parse(const std::string& text) {
    statement.reset();
    lexer = std::make_unique<TDUDLexer>(Sql(text), &params);
    lexer->NextCommand();
    statement = std::make_unique<TDUDSQLUnion>(*lexer, query);
    statement->SetLockPause([](int) {});
    statement->Parse();
    return *statement;
  }

  Result Run(const std::string& text, bool live = false) {
    Parse(text);
    Result result;
    statement->Execute(live, result.readOnly);
    TDUDTable& table = *statement->GetResultSet();
    for (int i = 0; i < table.FieldCount(); ++i) result.names.push_back(table.Fields(i).FieldName());
    for (table.First(); !table.Eof(); table.Next()) {
      std::vector<std::string> row;
      for (int i = 0; i < table.FieldCount(); ++i)
        row.push_back(table.Fields(i).IsNull() ? "NULL" : table.Fields(i).AsString());
      result.rows.push_back(row);
    }
    return result;
  }
  Rows RowsOf(const std::string& text) { return Run(text).rows; }
  // The rows in order, for results whose order is not defined.
  static Rows Sorted(Rows rows) {
    std::ranges::sort(rows);
    return rows;
  }

  int32_t ErrorCode(const std::string& text, bool execute = true) {
    return CodeOf([&] {
      Parse(text);
      if (!execute) return;
      bool readOnly = false;
      statement->Execute(false, readOnly);
    });
  }

  TDUDQueryContext query{"", testDb.Name(), false};
  TDUDSQLParams params;
  std::unique_ptr<TDUDLexer> lexer;
  std::unique_ptr<TDUDSQLUnion> statement;
};

}  // namespace dud::testing
