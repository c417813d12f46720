// Helpers of the dataset tests: the text of any error an action raises, index definitions, and a
// connected database in a file or in the in-memory database for tests that run on both.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/table_definitions.h"
#include "engine/dataset/database.h"
#include "engine/dataset/local_cursor.h"
#include "engine/testing/disk_test_support.h"

namespace dud::testing {

// The message of whatever exception the action raises (empty when none).
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

inline std::unique_ptr<TDUDIndexDef> IndexDef(const std::string& name, std::vector<TDUDIndexColumn> columns,
                                              bool unique, bool primary) {
  auto index = std::make_unique<TDUDIndexDef>();
  index->Name = name;
  index->Columns = std::move(columns);
  index->Unique = unique;
  index->Primary = primary;
  return index;
}

enum class Storage { Disk, Memory };

// A connected database "zavro" in a new file, or the in-memory database. In-memory tables outlive
// the test, so on that side every table name takes a suffix made of the test's name, and the
// tables carrying it are dropped when the database goes.
class TestDatabase {
 public:
  TestDatabase(Storage storage, const std::string& componentName) : database(nullptr, componentName) {
    if (storage == Storage::Disk) {
      database.SetDatabaseName("zavro");
      database.SetDatabaseFileName(directory.File("zavro.dud"));
      database.CreateDatabase();
    } else {
      database.SetDatabaseName("MEMORY");
      const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      suffix_ = "_" + test.substr(0, test.find('/'));
    }
    database.SetConnected(true);
  }
  ~TestDatabase() {
    if (suffix_.empty()) return;
    std::vector<std::string> names;
    database.GetTableNames(names);
    for (const std::string& name : names)
      if (name.ends_with(suffix_)) TDUDLocalCursor(*database.EngineSession(), name).DeleteTable();
  }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& Name() const { return database.DatabaseName(); }
  // The name a test's table has in this database.
  std::string Named(const std::string& table) const { return table + suffix_; }
  const std::string& Suffix() const { return suffix_; }

  ScratchDirectory directory;
  TDUDDatabase database;

 private:
  std::string suffix_;
};

}  // namespace dud::testing
