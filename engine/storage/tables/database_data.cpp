/*
 * Keeps a process-wide registry of database objects and implements the base database. Each object
 * enters the registry in its constructor and leaves it in its destructor, under one static mutex.
 * The database's sessions, table objects and views are all guarded by its recursive lock. Table
 * objects are found by name ignoring case and are made through the derived CreateTableData when
 * absent. Views are changed on a copy that StoreViews must accept before it replaces the held
 * list. Commit and Rollback go to the page manager when there is one, and Rollback then lets every
 * table refresh itself for the session.
 */
#include "engine/storage/tables/database_data.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/storage/pages/page_manager.h"
#include "engine/storage/tables/table_data.h"

namespace dud {
namespace {

struct DatabaseRegistry {
  std::mutex lock;
  std::vector<TDUDDatabaseData*> databases;
};

// A function-local static is built on first use, so it exists before the first database registers,
// whatever order static objects are initialised in.
DatabaseRegistry& Registry() {
  static DatabaseRegistry registry;
  return registry;
}

}  // namespace

// Returns a copy of the raw pointers, so the caller can walk it after the lock is dropped; the
// copy does not keep any database alive.
std::vector<TDUDDatabaseData*> RegisteredDatabases() {
  std::lock_guard guard(Registry().lock);
  return Registry().databases;
}

TDUDDatabaseData::TDUDDatabaseData(std::string name) : name_(std::move(name)) {
  std::lock_guard guard(Registry().lock);
  Registry().databases.push_back(this);
}

TDUDDatabaseData::~TDUDDatabaseData() {
  std::lock_guard guard(Registry().lock);
  std::erase(Registry().databases, this);
}

void TDUDDatabaseData::ConnectSession(TDUDSessionData& session) {
  std::lock_guard guard(lock_);
  sessions_.push_back(&session);
  // The base gives every session id 0. In multi-user mode the disk database overwrites it with its
  // session slot afterwards.
  session.SessionID = 0;
}

void TDUDDatabaseData::DisconnectSession(TDUDSessionData& session) {
  std::lock_guard guard(lock_);
  std::erase(sessions_, &session);
}

size_t TDUDDatabaseData::SessionCount() {
  std::lock_guard guard(lock_);
  return sessions_.size();
}

std::vector<TDUDViewDefinition> TDUDDatabaseData::Views() {
  std::lock_guard guard(lock_);
  return views_;
}

bool TDUDDatabaseData::FindView(std::string_view name, TDUDViewDefinition& view) {
  std::lock_guard guard(lock_);
  const auto found =
      std::ranges::find_if(views_, [&](const TDUDViewDefinition& v) { return AsciiEqualIgnoringCase(v.Name, name); });
  if (found == views_.end()) return false;
  view = *found;
  return true;
}

void TDUDDatabaseData::AddView(TDUDViewDefinition view) {
  std::lock_guard guard(lock_);
  // The list is changed on a copy and replaces views_ only after StoreViews returns. A StoreViews
  // that throws therefore leaves the held list as it was.
  std::vector<TDUDViewDefinition> changed = views_;
  changed.push_back(std::move(view));
  StoreViews(changed);
  views_ = std::move(changed);
}

void TDUDDatabaseData::RemoveView(std::string_view name) {
  std::lock_guard guard(lock_);
  std::vector<TDUDViewDefinition> changed = views_;
  // A name that is not in the list still leads to the unchanged list being stored.
  std::erase_if(changed, [&](const TDUDViewDefinition& v) { return AsciiEqualIgnoringCase(v.Name, name); });
  StoreViews(changed);
  views_ = std::move(changed);
}

void TDUDDatabaseData::SetViews(std::vector<TDUDViewDefinition> views) {
  std::lock_guard guard(lock_);
  // Unlike AddView and RemoveView, this does not call StoreViews: it takes the list as the storage
  // already holds it.
  views_ = std::move(views);
}

void TDUDDatabaseData::GetTableNames(std::vector<std::string>& names) {
  std::lock_guard guard(lock_);
  // Appends to names without clearing it first.
  for (const auto& table : tables_) names.push_back(table->TableName());
}

TDUDTableData* TDUDDatabaseData::FindTableData(const TDUDCursorState& cursor) {
  std::lock_guard guard(lock_);
  for (const auto& table : tables_)
    if (AsciiEqualIgnoringCase(table->TableName(), cursor.TableName)) return table.get();
  return nullptr;
}

TDUDTableData& TDUDDatabaseData::GetTableData(const TDUDCursorState& cursor) {
  // The lock is recursive, so FindTableData and a derived CreateTableData may lock again. Holding
  // it across both keeps two threads from creating two objects for one name.
  std::lock_guard guard(lock_);
  TDUDTableData* table = FindTableData(cursor);
  return table ? *table : CreateTableData(cursor);
}

void TDUDDatabaseData::Commit(int32_t sessionID, bool flush) {
  std::lock_guard guard(lock_);
  if (TDUDPageManager* pages = DatabasePages()) pages->ApplyChanges(sessionID);
  if (flush) FlushFileBuffers();
}

void TDUDDatabaseData::Rollback(int32_t sessionID) {
  std::lock_guard guard(lock_);
  if (TDUDPageManager* pages = DatabasePages()) pages->CancelChanges(sessionID);
  // After the page changes are dropped, each table re-reads what it caches for the session (the
  // disk table reads its counters back).
  for (const auto& table : tables_) table->RefreshSession(sessionID);
}

bool TDUDDatabaseData::TableExists(std::string_view name) {
  std::vector<std::string> names;
  // Goes through the virtual GetTableNames, so a disk database answers from its file's table list,
  // which includes tables with no object registered here.
  GetTableNames(names);
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return AsciiEqualIgnoringCase(n, name); });
}

TDUDTableData& TDUDDatabaseData::RegisterTable(std::unique_ptr<TDUDTableData> table) {
  std::lock_guard guard(lock_);
  tables_.push_back(std::move(table));
  return *tables_.back();
}

void TDUDDatabaseData::UnregisterTable(TDUDTableData& table) {
  std::lock_guard guard(lock_);
  auto it = std::find_if(tables_.begin(), tables_.end(), [&](const auto& t) { return t.get() == &table; });
  if (it == tables_.end()) return;
  // The owner is moved out before the erase, so the table's destructor runs at the end of the
  // scope, after its entry has left tables_ and still under the lock.
  std::unique_ptr<TDUDTableData> doomed = std::move(*it);
  tables_.erase(it);
}

void TDUDDatabaseData::DestroyTables() {
  std::lock_guard guard(lock_);
  tables_.clear();
}

}  // namespace dud
