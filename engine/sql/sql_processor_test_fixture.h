// Running SQL texts through the processor against a database file or the in-memory database, and
// reading back what they left in the tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/session.h"
#include "engine/dataset/table_dataset.h"
#include "engine/sql/sql_processor.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/error_capture.h"
#include "platform/db/field.h"

namespace dud::testing {

class SqlProcessorTest : public ::testing::TestWithParam<Storage> {
 protected:
  // A statement on a MEMORY table of a query on a file, and the temporary tables of a statement,
  // reach their databases through automatic database components, which stay connected; they are
  // let go so that later tests can name a component of theirs "MEMORY" or "TEMP".
  void TearDown() override {
    for (const char* builtIn : {"MEMORY", "TEMP"}) {
      TDUDDatabase* automatic = Sessions().DefaultSession().FindDatabase(builtIn);
      if (automatic != nullptr && automatic->CreatedAutomatically()) automatic->SetConnected(false);
    }
  }
  bool OnDisk() const { return GetParam() == Storage::Disk; }
  // The text with every '#' replaced by the suffix that this test's table names carry.
  std::string Sql(std::string text) const {
    for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + testDb.Suffix().size()))
      text.replace(at, 1, testDb.Suffix());
    return text;
  }
  // Runs the text and returns the rows it affected.
  int64_t Run(const std::string& text) {
    processor.SetSQL(Sql(text));
    processor.ExecuteNoResult();
    return processor.RowsAffected();
  }
  int32_t CodeOfRun(const std::string& text) {
    return CodeOf([&] { Run(text); });
  }
  // The message of any failure of the run, engine errors of record operations included.
  std::string ErrorOfRun(const std::string& text) {
    return ErrorOf([&] { Run(text); });
  }
  // A closed table dataset on the test's table `name` (without its suffix).
  std::unique_ptr<TDUDTable> Table(const std::string& name) const {
    auto table = std::make_unique<TDUDTable>();
    table->SetDatabaseName(testDb.Name());
    table->SetTableName(testDb.Named(name));
    return table;
  }
  // Every record of the table, its fields joined by '|' and NULL written as "NULL".
  std::vector<std::string> Rows(const std::string& name) const {
    const auto table = Table(name);
    table->Open();
    std::vector<std::string> rows;
    for (table->First(); !table->Eof(); table->Next()) {
      std::string row;
      for (int i = 0; i < table->FieldCount(); ++i) {
        const db::TField& field = table->Fields(i);
        row += (i ? "|" : "") + (field.IsNull() ? std::string("NULL") : field.AsString());
      }
      rows.push_back(row);
    }
    return rows;
  }

  TestDatabase testDb{GetParam(), "DbSql"};
  TDUDSQLProcessor processor{{"", testDb.Name(), GetParam() == Storage::Memory}, false};
};

inline std::string StorageName(const ::testing::TestParamInfo<Storage>& info) {
  return info.param == Storage::Disk ? "Disk" : "Memory";
}

}  // namespace dud::testing
