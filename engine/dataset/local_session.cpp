#include "engine/dataset/local_session.h"

#include <algorithm>

#include "engine/dataset/errors.h"
#include "engine/storage/cursor_state.h"
#include "engine/storage/database_data.h"
#include "engine/storage/memory_database_data.h"
#include "engine/storage/table_data.h"
#include "engine/storage/temporary_database_data.h"
#include "engine/storage/text.h"

namespace dud {
namespace {

bool NameLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return AsciiUpper(x) < AsciiUpper(y); });
}

}  // namespace

void TDUDBaseSession::StoreNamedObject(std::unique_ptr<TDUDSessionNamedObject> object) {
  auto at = std::lower_bound(namedObjects_.begin(), namedObjects_.end(), object->Name,
                             [](const auto& item, const std::string& name) { return NameLess(item->Name, name); });
  if (at != namedObjects_.end() && AsciiEqualIgnoringCase((*at)->Name, object->Name))
    *at = std::move(object);
  else
    namedObjects_.insert(at, std::move(object));
}

TDUDSessionNamedObject* TDUDBaseSession::FindNamedObject(std::string_view name) const {
  auto at = std::lower_bound(namedObjects_.begin(), namedObjects_.end(), name,
                             [](const auto& item, std::string_view n) { return NameLess(item->Name, n); });
  return at != namedObjects_.end() && AsciiEqualIgnoringCase((*at)->Name, name) ? at->get() : nullptr;
}

TDUDSessionNamedObject* TDUDBaseSession::FindNamedObjectByID(int32_t id) const {
  for (const auto& object : namedObjects_)
    if (object->ID == id) return object.get();
  return nullptr;
}

TDUDLocalSession::~TDUDLocalSession() {
  try {
    Connect(false);
  } catch (...) {
    // A destructor cannot report; the database object forgets the session either way.
  }
}

void TDUDLocalSession::Connect(bool connect) {
  if (connect == IsConnected()) return;
  if (!connect) {
    if (InTransaction) Rollback();
    TDUDDatabaseData* database = database_;
    database_ = nullptr;
    database->DisconnectSession(*this);
    SessionID = kInvalidSessionID;
    return;
  }
  TDUDDatabaseData* database = nullptr;
  if (DatabaseName == "MEMORY")
    database = &MemoryDatabase();
  else if (DatabaseName == "TEMP")
    database = &TemporaryDatabase();
  else
    RaiseError(30916);  // database files arrive with the disk engine
  database->ConnectSession(*this);
  database_ = database;
  // The built-in databases are always writable.
  ReadOnly = false;
}

TDUDDatabaseData& TDUDLocalSession::AttachedDatabase() const {
  if (database_ == nullptr) RaiseError(10507);
  return *database_;
}

void TDUDLocalSession::CreateDatabase() {
  if (DatabaseName != "MEMORY" && DatabaseName != "TEMP") RaiseError(30917);
}

void TDUDLocalSession::GetTableNames(std::vector<std::string>& names) { AttachedDatabase().GetTableNames(names); }

bool TDUDLocalSession::TableExists(std::string_view tableName) { return AttachedDatabase().TableExists(tableName); }

bool TDUDLocalSession::KeepsTransactions() const {
  return database_ != &MemoryDatabase() && database_ != &TemporaryDatabase();
}

void TDUDLocalSession::StartTransaction() {
  TDUDDatabaseData& database = AttachedDatabase();
  if (!KeepsTransactions()) RaiseError(20293, database.DatabaseName());
  InTransaction = true;
}

void TDUDLocalSession::Commit(bool) {
  if (!InTransaction) RaiseError(20229);
  EndTransaction(true);
}

void TDUDLocalSession::Rollback() {
  if (!InTransaction) RaiseError(20292);
  EndTransaction(false);
}

void TDUDLocalSession::EndTransaction(bool commit) {
  TDUDDatabaseData& database = AttachedDatabase();
  InTransaction = false;
  std::lock_guard guard(database.Lock());
  std::vector<std::string> names;
  database.GetTableNames(names);
  TDUDCursorState lookup;
  for (const std::string& name : names) {
    lookup.TableName = name;
    TDUDTableData* table = database.FindTableData(lookup);
    if (table == nullptr) continue;
    if (commit)
      table->ApplyChanges(SessionID, false);
    else
      table->CancelChanges(SessionID, false);
  }
}

void TDUDLocalSession::FlushFileBuffers() {}

}  // namespace dud
