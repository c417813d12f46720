/*
 * Prepares a closed TDUDTable for one statement. With a file name, it first connects a private
 * database over that file and points the table at it. The database stays connected until this
 * object goes.
 */
#include "engine/sql/sql_processor_table.h"

#include "platform/os/random.h"

namespace dud {

namespace {

constexpr uint32_t kDatabaseNameNumbers = 1000000;

}  // namespace

TDUDStatementTable::TDUDStatementTable(const TDUDQueryContext& query, const std::string& fileName, bool inMemory,
                                       const std::string& tableName) {
  table_.SetSessionName(query.SessionName);
  if (!fileName.empty()) {
    fileDatabase_ = std::make_unique<TDUDDatabase>();
    fileDatabase_->SetSessionName(query.SessionName);
    // The name is "ExternalDb" plus a number below 1000000, e.g. ExternalDb42.
    fileDatabase_->SetDatabaseName("ExternalDb" + std::to_string(os::RandomBelow(kDatabaseNameNumbers)));
    fileDatabase_->SetDatabaseFileName(fileName);
    fileDatabase_->SetConnected(true);
    table_.SetDatabaseName(fileDatabase_->DatabaseName());
  } else if (inMemory || query.InMemory) {
    table_.SetInMemory(true);
  } else {
    table_.SetDatabaseName(query.DatabaseName);
  }
  table_.SetTableName(tableName);
}

// Closes the table explicitly before the members are destroyed.
TDUDStatementTable::~TDUDStatementTable() { table_.Close(); }

}  // namespace dud
