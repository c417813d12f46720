/*
 * Runs logic-test SQL on an in-memory SQLite database. Execute goes through sqlite3_exec. Query
 * prepares one statement, steps through its rows and formats each column by its type letter. Every
 * failure becomes an EngineFailure with code 0, because the runner compares codes only for the
 * engine under test.
 */
#include "engine/sql/logic_tests/sqlite_engine.h"

namespace logic_tests {
namespace {

std::string ValueText(sqlite3_stmt* statement, int column, char type) {
  // NULL is checked before the type letter, so a NULL prints "NULL" under any letter.
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return kNullText;
  switch (type) {
    case 'I':
      return IntegerText(sqlite3_column_int64(statement, column));
    case 'R':
      return RealText(sqlite3_column_double(statement, column));
    default:
      return TextText(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
  }
}

}  // namespace

SqliteEngine::SqliteEngine() {
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw EngineFailure("sqlite cannot open", 0);
}

SqliteEngine::~SqliteEngine() {
  sqlite3_close(db_);
}

void SqliteEngine::Execute(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return;
  const std::string text = message != nullptr ? message : "error";
  sqlite3_free(message);
  throw EngineFailure(text, 0);
}

std::vector<std::string> SqliteEngine::Query(const std::string& sql, const std::string& types) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    throw EngineFailure(sqlite3_errmsg(db_), 0);
  std::vector<std::string> values;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i)
      values.push_back(ValueText(statement, i, i < int(types.size()) ? types[i] : 'T'));
  }
  // The message is copied before finalize, while it still describes the step that ended the loop.
  // A loop that ends other than at SQLITE_DONE throws only after the statement is freed.
  const std::string message = sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE) throw EngineFailure(message, 0);
  return values;
}

}  // namespace logic_tests
