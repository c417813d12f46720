/*
 * Attaches engine sessions to the database objects they work on and keeps each session's named
 * objects. Disk databases go in a process-wide register under a mutex. The first session on a file
 * creates the shared object, later sessions on the same or an equivalent path join it, and the
 * last disconnect erases it. "MEMORY" and "TEMP" go to the built-in objects instead. Transactions
 * are accepted only where the database has pages, and Commit and Rollback both end in
 * EndTransaction. Named objects stay sorted case-insensitively so that store and lookup can use
 * binary search.
 */
#include "engine/dataset/local_session.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/storage/tables/cursor_state.h"
#include "engine/storage/tables/database_data.h"
#include "engine/storage/tables/disk_database_data.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/storage/tables/temporary_database_data.h"

namespace dud {
namespace {

// The disk database objects the engine sessions opened: one per file, freed when its last
// session disconnects.
struct DiskDatabases {
  // Guards items; Connect, disconnect and CreateDatabase hold it while they search or change the
  // list.
  std::mutex lock;
  std::vector<std::unique_ptr<TDUDDiskDatabaseData>> items;

  // The open database of that file: the same name, or another name of the same file (a relative
  // path, a link). Names differing only in case are different files on Linux.
  TDUDDiskDatabaseData* Find(std::string_view fileName) {
    // Exact names are tried first. The error_code overload of equivalent returns false for a
    // missing file instead of throwing.
    for (const auto& item : items) {
      if (item->FileName() == fileName) return item.get();
      std::error_code error;
      if (std::filesystem::equivalent(item->FileName(), fileName, error)) return item.get();
    }
    return nullptr;
  }
  void FreeIfUnused(TDUDDatabaseData* database) {
    // An object is erased only while no session uses it. A built-in database pointer matches no
    // item, so disconnecting from one erases nothing.
    std::erase_if(items, [&](const auto& item) { return item.get() == database && item->SessionCount() == 0; });
  }
};

DiskDatabases& OpenDiskDatabases() {
  // A function-local static, constructed on its first call.
  static DiskDatabases databases;
  return databases;
}

TDUDDiskDatabaseSettings SettingsOf(const TDUDLocalSession& session) {
  // The settings take effect only when a new object is created. A session joining an open file
  // gets ReadOnly and MaxConnections back from the existing object.
  TDUDDiskDatabaseSettings settings;
  settings.Password = session.Password.Text;
  settings.EncryptionAlgorithm = session.Password.Algorithm;
  settings.PageSize = static_cast<uint16_t>(session.PageSize);
  settings.PagesPerExtent = static_cast<uint16_t>(session.PagesPerExtent);
  settings.MaxConnections = session.MaxConnections;
  settings.ReadOnly = session.ReadOnly;
  settings.Exclusive = session.Exclusive;
  settings.FileFormat = session.FileFormat;
  return settings;
}

// ASCII case-insensitive ordering, matching how namedObjects_ is sorted: "abc" sorts before "ABD".
bool NameLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return AsciiUpper(x) < AsciiUpper(y); });
}

}  // namespace

void TDUDBaseSession::StoreNamedObject(std::unique_ptr<TDUDSessionNamedObject> object) {
  // lower_bound returns the first entry not less than the name. If that entry equals the name
  // ignoring case it is replaced, destroying the old object; otherwise inserting there keeps the
  // order.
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
  // A linear scan, because the list is sorted by name and not by ID. The first object with the ID
  // wins.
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
  // Connecting while connected, or disconnecting while disconnected, does nothing.
  if (connect == IsConnected()) return;
  if (!connect) {
    // The open transaction is rolled back while the database is still attached.
    if (InTransaction) Rollback();
    TDUDDatabaseData* database = database_;
    // database_ is cleared first, so the session counts as disconnected even if DisconnectSession
    // throws.
    database_ = nullptr;
    database->DisconnectSession(*this);
    SessionID = kInvalidSessionID;
    std::lock_guard guard(OpenDiskDatabases().lock);
    OpenDiskDatabases().FreeIfUnused(database);
    return;
  }
  // Only these exact upper-case names select the built-in databases.
  if (DatabaseName == "MEMORY" || DatabaseName == "TEMP") {
    TDUDDatabaseData& database = DatabaseName == "MEMORY" ? static_cast<TDUDDatabaseData&>(MemoryDatabase())
                                                           : static_cast<TDUDDatabaseData&>(TemporaryDatabase());
    database.ConnectSession(*this);
    database_ = &database;
    ReadOnly = false;  // the built-in databases are always writable
    return;
  }
  DiskDatabases& disks = OpenDiskDatabases();
  std::lock_guard guard(disks.lock);
  // The lock is held across the search, the creation and the connect, so two sessions on one file
  // share a single object.
  TDUDDiskDatabaseData* database = disks.Find(DatabaseFileName);
  if (database == nullptr)
    database = disks.items.emplace_back(std::make_unique<TDUDDiskDatabaseData>(DatabaseFileName, SettingsOf(*this))).get();
  try {
    database->ConnectSession(*this);
  } catch (...) {
    // A newly created object that no session joined is removed again. An object other sessions use
    // keeps its nonzero session count and stays.
    disks.FreeIfUnused(database);
    throw;
  }
  database_ = database;
  ReadOnly = database->ReadOnly();
  MaxConnections = database->MaxConnections();
}

bool TDUDLocalSession::NeedsRepair() const {
  const auto* disk = dynamic_cast<const TDUDDiskDatabaseData*>(database_);
  return disk != nullptr && disk->NeedsRepair();
}

TDUDDatabaseData& TDUDLocalSession::AttachedDatabase() const {
  // Every database operation reached through it raises 10507 while disconnected.
  if (database_ == nullptr) RaiseError(10507);
  return *database_;
}

void TDUDLocalSession::CreateDatabase() {
  if (DatabaseName == "MEMORY" || DatabaseName == "TEMP") return;
  DiskDatabases& disks = OpenDiskDatabases();
  std::lock_guard guard(disks.lock);
  // A database already open refuses (its file is open); otherwise a short-lived object makes it.
  if (TDUDDiskDatabaseData* open = disks.Find(DatabaseFileName)) {
    open->CreateDatabase();
    return;
  }
  // The temporary object exists only for this statement.
  TDUDDiskDatabaseData(DatabaseFileName, SettingsOf(*this)).CreateDatabase();
}

void TDUDLocalSession::GetTableNames(std::vector<std::string>& names) { AttachedDatabase().GetTableNames(names); }

bool TDUDLocalSession::TableExists(std::string_view tableName) { return AttachedDatabase().TableExists(tableName); }

// A database with pages keeps transactions; the built-in ones have none.
bool TDUDLocalSession::KeepsTransactions() const { return database_ != nullptr && database_->DatabasePages() != nullptr; }

void TDUDLocalSession::StartTransaction() {
  TDUDDatabaseData& database = AttachedDatabase();
  if (!KeepsTransactions()) RaiseError(20293, database.DatabaseName());
  InTransaction = true;
}

void TDUDLocalSession::Commit(bool flush) {
  if (!InTransaction) RaiseError(20229);
  CheckChangesAllowed();
  EndTransaction(true, flush);
}

void TDUDLocalSession::Rollback() {
  if (!InTransaction) RaiseError(20292);
  EndTransaction(false, false);
}

void TDUDLocalSession::EndTransaction(bool commit, bool flush) {
  TDUDDatabaseData& database = AttachedDatabase();
  if (commit) {
    // A commit that could not apply the changes leaves the transaction open: they are still the
    // session's own, to be committed again or rolled back.
    database.Commit(SessionID, flush);
    InTransaction = false;
    return;
  }
  // The flags are cleared before the database rolls back, so even a failed rollback leaves the
  // session outside a transaction.
  InTransaction = false;
  RollbackOnly = false;
  database.Rollback(SessionID);
}

void TDUDLocalSession::FlushFileBuffers() { AttachedDatabase().FlushFileBuffers(); }

// Each call constructs its static on first use, fixing the construction order relative to the
// caller.
void InitEngineDatabases() {
  MemoryDatabase();
  TemporaryDatabase();
  OpenDiskDatabases();
}

}  // namespace dud
