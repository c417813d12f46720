// The reference engine of the logic tests: SQLite on a database of its own in memory.
#pragma once

#include <sqlite3.h>

#include "engine/sql/logic_tests/logic_test_engine.h"

namespace logic_tests {

class SqliteEngine : public LogicEngine {
 public:
  SqliteEngine();
  ~SqliteEngine() override;
  SqliteEngine(const SqliteEngine&) = delete;
  SqliteEngine& operator=(const SqliteEngine&) = delete;

  std::string Name() const override { return "sqlite"; }
  void Execute(const std::string& sql) override;
  std::vector<std::string> Query(const std::string& sql, const std::string& types) override;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace logic_tests
