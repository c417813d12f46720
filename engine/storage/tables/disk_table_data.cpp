/*
 * Keeps one table of a database file. Its metadata (definitions and root pages), counters and
 * locks files are reached through the table list entry. The first cursor opens the table and
 * builds the field, index, constraint, record and BLOB managers from the stored metadata, and the
 * last cursor closes it again. In multi-user mode each cursor holds an open or exclusive table
 * lock, and shared counters are re-read before each read or change. Schema changes run as
 * system-session page changes under the all-tables lock and are applied at once or cancelled.
 * After a failure the in-memory table list is reread from the file.
 */
#include "engine/storage/tables/disk_table_data.h"

#include <algorithm>
#include <exception>

#include "engine/core/definition_stream.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/blobs/blob_field.h"
#include "engine/storage/blobs/compression.h"
#include "engine/storage/blobs/local_blob_stream.h"
#include "engine/storage/locks/table_lock_manager.h"
#include "engine/storage/locks/table_lock_types.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/disk_database_data.h"

namespace dud {
namespace {

// Bytes of the counters file's content for a table of `fieldCount` fields.
size_t CountersCapacity(int fieldCount) { return (static_cast<size_t>(fieldCount) * 8 + 8) * 4; }

// A multi-user cursor waits this long for its table's open or exclusive lock: up to 50 tries,
// 50 to 99 ms apart.
constexpr int kCursorLockAttempts = 50;
// The pause base handed to the lock manager together with kCursorLockAttempts.
constexpr int kCursorLockPauseBase = 100;

// The database's all-tables lock for a scope, when asked for: it serialises schema changes and
// first openings of tables between processes. 20210 when it cannot be taken; Release raises
// 20211 when it cannot be given up.
class AllTablesLock {
 public:
  // held_ starts as take and is cleared before raising, so a constructor that fails never unlocks
  // a lock it does not hold.
  AllTablesLock(TDUDDiskPageManager& pages, bool take) : pages_(pages), held_(take) {
    if (take && !pages.TryLockAllTables()) {
      held_ = false;
      RaiseError(20210);
    }
  }
  // Releases on any exit, but an unlock failure during unwinding is swallowed rather than thrown
  // from the destructor.
  ~AllTablesLock() {
    try {
      Release();
    } catch (const EDUDException&) {
      // Leaving by an exception already: that one is reported.
    }
  }
  AllTablesLock(const AllTablesLock&) = delete;
  AllTablesLock& operator=(const AllTablesLock&) = delete;

  // Call this explicitly on the success path so that an unlock failure surfaces as 20211. held_ is
  // cleared before unlocking, so the destructor never tries a second time.
  void Release() {
    if (!held_) return;
    held_ = false;
    try {
      pages_.UnlockAllTables();
    } catch (const EDUDException&) {
      RaiseError(20211);
    }
  }

 private:
  TDUDDiskPageManager& pages_;
  bool held_;
};

}  // namespace

TDUDDiskTableData::TDUDDiskTableData(TDUDDiskDatabaseData& database, std::string tableName)
    : TDUDTableData(database, std::move(tableName), false, database.Pages(), TemporaryIndexPages),
      metadata_(database.Pages(), ptTableMetaData),
      counters_(database.Pages(), ptTableMostUpdated),
      locks_(database.Pages()) {}

TDUDDiskTableData::~TDUDDiskTableData() = default;

// The constructor only accepts a TDUDDiskDatabaseData, so database_ always is one.
TDUDDiskDatabaseData& TDUDDiskTableData::Disk() const { return static_cast<TDUDDiskDatabaseData&>(database_); }

TDUDDiskRecordManager& TDUDDiskTableData::Records() const {
  return static_cast<TDUDDiskRecordManager&>(*recordManager_);
}

void TDUDDiskTableData::CreateRecordManager() {
  // A new page index root is made for the system session, and the record manager starts on that
  // root page.
  TDUDBTreeRecordPageIndex pageIndex(pages_, -1);
  pageIndex.CreateRoot(kSystemSessionID);
  recordManager_ = std::make_unique<TDUDDiskRecordManager>(pages_, fieldManager_->Fields(), objectID_,
                                                           pageIndex.RootPageNo());
}

void TDUDDiskTableData::CreateBlobManager(int32_t blobIndexRoot) {
  // blobIndexRoot comes from the metadata when opening. CreateTable passes -1, the same value
  // WriteMetadata stores when there is no BLOB manager.
  blobs_ = std::make_unique<TDUDDiskBlobManager>(pages_, *fieldManager_, Records(), objectID_, blobIndexRoot);
}

void TDUDDiskTableData::SchemaChange(const std::function<void()>& change) {
  TDUDDiskPageManager& pages = Disk().Pages();
  // Raises 20210 when another process holds the all-tables lock.
  AllTablesLock allTables(pages, true);
  try {
    change();
    // Changes run for the system session and are applied at once, independent of any user
    // transaction. On failure they are cancelled, and the lock is given back by the destructor.
    pages.ApplyChanges(kSystemSessionID);
  } catch (...) {
    pages.CancelChanges(kSystemSessionID);
    throw;
  }
  allTables.Release();
}

void TDUDDiskTableData::CreateTable(TDUDCursorState& cursor, const TDUDFieldDefs& fields,
                                    const TDUDConstraintDefs& constraints, const TDUDIndexDefs& indexes) {
  auto guard = Lock();
  // A table needs at least one field: 20128 otherwise.
  if (fields.Count() == 0) RaiseError(20128);
  tableName_ = cursor.TableName;
  try {
    SchemaChange([&] {
      objectID_ = database_.GetNextObjectID();
      TDUDTableListEntry entry;
      entry.Name = tableName_;
      entry.ObjectID = objectID_;
      // The order matters. Counters need the field and record managers. Metadata needs the page
      // index and BLOB index roots, so it is written after the BLOB store and indexes exist. The
      // entry joins the table list last, once its files exist.
      entry.LocksPageNo = locks_.Create(Disk().MaxConnections());
      entry.MetadataPageNo = metadata_.Create(kSystemSessionID);
      entry.CountersPageNo = counters_.Create(kSystemSessionID);
      CreateManagers(fields, constraints, indexes);
      CreateBlobManager(-1);
      WriteCounters(kSystemSessionID);
      if (fieldManager_->HasBlobFields()) blobs_->CreateBlobStore(kSystemSessionID);
      indexManager_->BuildIndexes(kSystemSessionID);
      WriteMetadata(kSystemSessionID);
      Disk().TableList().Add(entry);
      Disk().TableList().Write(kSystemSessionID);
    });
  } catch (...) {
    // Nothing of the table stays behind: the list is read back as the file holds it.
    Close();
    Disk().TableList().Open(kSystemSessionID, Disk().TableList().StartPageNo());
    throw;
  }
  open_ = true;
  // The creating cursor is initialised only after the table is open.
  InitCursor(cursor);
}


void TDUDDiskTableData::WriteMetadata(int32_t sessionID) {
  MemoryByteSink sink;
  SaveFieldDefs(sink, fieldManager_->Fields());
  // ReadMetadata reads the same order: fields, indexes, constraints, page index root, BLOB index
  // root.
  SaveIndexDefs(sink, indexManager_->IndexDefs());
  SaveConstraintDefs(sink, constraintManager_ ? constraintManager_->Constraints() : TDUDConstraintDefs());
  WriteLE<int32_t>(sink, Records().PageIndex().RootPageNo());
  WriteLE<int32_t>(sink, blobs_ ? blobs_->IndexRoot() : -1);
  metadata_.Write(sessionID, sink.Bytes(), kCompressionZlib, 1);
}

void TDUDDiskTableData::ReadMetadata(int32_t sessionID, int32_t& pageIndexRoot, int32_t& blobIndexRoot) {
  const std::vector<uint8_t> content = metadata_.Read(sessionID);
  MemoryByteSource source(content);
  TDUDFieldDefs fields = LoadFieldDefs(source);
  TDUDIndexDefs indexes = LoadIndexDefs(source);
  TDUDConstraintDefs constraints = LoadConstraintDefs(source);
  pageIndexRoot = ReadLE<int32_t>(source);
  blobIndexRoot = ReadLE<int32_t>(source);
  // The stored definitions keep their object ids.
  fieldManager_ = std::make_unique<TDUDBaseFieldManager>(fields);
  indexManager_ = std::make_unique<TDUDBaseIndexManager>(*this, pages_, temporaryPages_, indexes);
  // The constraint manager is built from the new field and index managers, so it must come after
  // both.
  constraintManager_ = std::make_unique<TDUDBaseConstraintManager>(constraints, tableName_, fieldManager_->Fields(),
                                                                   indexManager_->IndexDefs());
}

void TDUDDiskTableData::WriteCounters(int32_t sessionID) {
  // Written after every change: laid out in place rather than through a growing stream.
  const std::vector<int64_t>& last = fieldManager_->AutoincLastValues();
  std::vector<uint8_t>& content = countersContent_;
  // The layout is an int32 count, count int64 last values, then the change counter and the record
  // count as int32. With 2 autoinc values that is 4 + 16 + 8 = 28 bytes.
  content.resize(4 + last.size() * 8 + 8);
  StoreLE<int32_t>(content.data(), static_cast<int32_t>(last.size()));
  for (size_t i = 0; i < last.size(); ++i) StoreLE<int64_t>(content.data() + 4 + i * 8, last[i]);
  uint8_t* tail = content.data() + 4 + last.size() * 8;
  StoreLE<int32_t>(tail, static_cast<int32_t>(recordManager_->ChangeCounter()));
  StoreLE<int32_t>(tail + 4, static_cast<int32_t>(recordManager_->RecordCount()));
  // Raises 20164 above CountersCapacity. For 10 fields that is (10 * 8 + 8) * 4 = 352 bytes.
  if (content.size() > CountersCapacity(fieldManager_->Fields().Count())) RaiseError(20164);
  counters_.Write(sessionID, content);
}

void TDUDDiskTableData::ReadCounters(int32_t sessionID, bool keepHigherAutoinc) {
  const std::vector<uint8_t> content = counters_.Read(sessionID);
  MemoryByteSource source(content);
  const int32_t count = ReadLE<int32_t>(source);
  // The count must be non-negative and fit what follows. A count of 3 needs 3 * 8 + 8 = 32 more
  // bytes, otherwise 10158.
  if (count < 0 || static_cast<size_t>(count) * 8 + 8 > source.Remaining()) RaiseError(10158, "counters");
  std::vector<int64_t> last(static_cast<size_t>(count));
  for (int64_t& value : last) value = ReadLE<int64_t>(source);
  if (keepHigherAutoinc) {
    const std::vector<int64_t>& held = fieldManager_->AutoincLastValues();
    // Per field the larger value wins. A stored 7 against a held 9 keeps 9, so a number already
    // handed out here is not given again.
    for (size_t i = 0; i < std::min(last.size(), held.size()); ++i) last[i] = std::max(last[i], held[i]);
  }
  fieldManager_->SetAutoincLastValues(std::move(last));
  const int32_t changeCounter = ReadLE<int32_t>(source);
  const int32_t recordCount = ReadLE<int32_t>(source);
  Records().SetCounters(recordCount, changeCounter);
}

void TDUDDiskTableData::Open(int32_t sessionID) {
  const TDUDTableListEntry* entry = Disk().TableList().Find(tableName_);
  // 30396 when the file's table list has no entry of this name.
  if (entry == nullptr) RaiseError(30396, tableName_);
  objectID_ = entry->ObjectID;
  try {
    metadata_.Open(entry->MetadataPageNo);
    counters_.Open(entry->CountersPageNo);
    // A locks file some session still holds locks in stayed open.
    if (locks_.StartPageNo() != entry->LocksPageNo) {
      locks_.Close();
      // Close keeps the locks file open while the lock manager still has locks in it. It is
      // reopened only when it is a different file.
      locks_.Open(entry->LocksPageNo);
    }
    int32_t pageIndexRoot = -1, blobIndexRoot = -1;
    ReadMetadata(sessionID, pageIndexRoot, blobIndexRoot);
    // The record manager is built from the stored page index root, and counters are read last
    // because they need the field manager and Records().
    recordManager_ = std::make_unique<TDUDDiskRecordManager>(pages_, fieldManager_->Fields(), objectID_, pageIndexRoot);
    CreateBlobManager(blobIndexRoot);
    ReadCounters(sessionID);
  } catch (...) {
    Close();
    throw;
  }
  open_ = true;
}

void TDUDDiskTableData::Close() {
  blobs_.reset();
  metadata_.Close();
  counters_.Close();
  TDUDDatabaseTableLockManager* lockManager = Disk().LockManager();
  // The locks file stays open when some session still holds locks in it; Open then reuses it.
  if (lockManager == nullptr || !lockManager->HasLocksOn(locks_.StartPageNo())) locks_.Close();
  // Field and index managers are replaced by empty ones rather than left null. Constraint and
  // record managers become null, which the record operations check for.
  fieldManager_ = std::make_unique<TDUDBaseFieldManager>(TDUDFieldDefs());
  indexManager_ = std::make_unique<TDUDBaseIndexManager>(*this, pages_, temporaryPages_, TDUDIndexDefs());
  constraintManager_.reset();
  recordManager_.reset();
  open_ = false;
}

void TDUDDiskTableData::ConnectCursor(TDUDCursorState& cursor) {
  auto guard = Lock();
  const bool multiUser = Disk().LockManager() != nullptr;
  // In multi-user mode the first opening here takes the all-tables lock, so no other process
  // changes the schema while the metadata is read.
  AllTablesLock allTables(Disk().Pages(), multiUser && !open_);
  if (!open_) Open(cursor.SessionID());
  TDUDTableData::ConnectCursor(cursor);
  if (multiUser) {
    try {
      // A cursor on an exclusive cursor state takes the exclusive lock, others the open lock.
      TakeTableLock(cursor.SessionID(), cursor.Exclusive);
      cursor.HoldsTableLock = true;
    } catch (...) {
      // Disconnecting also closes the table when this was its only cursor.
      DisconnectCursor(cursor);
      throw;
    }
  }
  allTables.Release();
}

void TDUDDiskTableData::TakeTableLock(int32_t sessionID, bool exclusive) {
  if (LockTable(sessionID, exclusive ? ltExclusive : ltOpen, kCursorLockPauseBase, kCursorLockAttempts)) return;
  // 20208 when the exclusive lock cannot be had, 20209 for the open lock.
  if (exclusive) RaiseError(20208, tableName_);
  RaiseError(20209, tableName_);
}

void TDUDDiskTableData::RunExclusively(int32_t sessionID, const std::function<void()>& work) {
  if (Disk().LockManager() == nullptr) {
    work();
    return;
  }
  TakeTableLock(sessionID, true);
  try {
    work();
  } catch (...) {
    // On both paths the exclusive lock is given back with force and only-if-held set, whether work
    // succeeded or threw.
    UnlockTable(sessionID, ltExclusive, true, true);
    throw;
  }
  UnlockTable(sessionID, ltExclusive, true, true);
}

void TDUDDiskTableData::DisconnectCursor(TDUDCursorState& cursor) {
  auto guard = Lock();
  // The cursor goes whether or not its lock could be given back.
  std::exception_ptr unlockFailure;
  if (cursor.HoldsTableLock) {
    // The flag is cleared before unlocking, so a failed unlock is not tried again later.
    cursor.HoldsTableLock = false;
    try {
      UnlockTable(cursor.SessionID(), cursor.Exclusive ? ltExclusive : ltOpen, false, false);
    } catch (...) {
      unlockFailure = std::current_exception();
    }
  }
  TDUDTableData::DisconnectCursor(cursor);
  // The last cursor closes the table. BLOB values that were changed and never posted are lost, and
  // 20150 is raised after the close.
  if (Cursors().empty() && open_) {
    const bool unposted = blobs_ && blobs_->ModifiedCount() > 0;
    Close();
    if (unposted) RaiseError(20150);
  }
  if (unlockFailure) std::rethrow_exception(unlockFailure);
}

bool TDUDDiskTableData::LockTable(int32_t sessionID, int lockType, int pauseBase, int attempts) {
  TDUDDatabaseTableLockManager* manager = Disk().LockManager();
  // Without a lock manager (single-user) every lock request succeeds at once.
  return manager == nullptr || manager->LockTable(sessionID, lockType, pauseBase, attempts, locks_);
}

void TDUDDiskTableData::UnlockTable(int32_t sessionID, int lockType, bool force, bool onlyIfHeld) {
  if (TDUDDatabaseTableLockManager* manager = Disk().LockManager())
    manager->UnlockTable(sessionID, lockType, force, onlyIfHeld, locks_);
}

bool TDUDDiskTableData::LockRecord(int32_t sessionID, RecordID id, int pause, int attempts) {
  TDUDDatabaseTableLockManager* manager = Disk().LockManager();
  return manager == nullptr || manager->LockRecord(sessionID, id, pause, attempts, locks_);
}

bool TDUDDiskTableData::UnlockRecord(int32_t sessionID, RecordID id) {
  TDUDDatabaseTableLockManager* manager = Disk().LockManager();
  return manager == nullptr || manager->UnlockRecord(sessionID, id, locks_);
}

void TDUDDiskTableData::DropStorage(int32_t sessionID) {
  // Under the all-tables lock no other process can open the table meanwhile; the locks file
  // goes with the table, so the exclusive lock is given back first.
  RunExclusively(sessionID, [&] {
    // DropIndex removes the index from IndexDefs, so the loop always drops item 0 until none is
    // left.
    while (indexManager_->IndexDefs().Count() > 0)
      indexManager_->DropIndex(kSystemSessionID, indexManager_->IndexDefs().Item(0).ObjectID);
    blobs_->DropBlobStore(kSystemSessionID);
    recordManager_->EmptyTable(kSystemSessionID);
    Records().PageIndex().Drop(kSystemSessionID);
  });
  // These run after RunExclusively has given the lock back, because the locks file is deleted
  // here. The table list change stays in memory until the caller writes the list.
  metadata_.Delete(kSystemSessionID);
  counters_.Delete(kSystemSessionID);
  locks_.Delete();
  Disk().TableList().Remove(tableName_);
}

void TDUDDiskTableData::ForgetFailedSchemaChange() {
  // The managers may have dropped parts of the table in memory, and the list entries: both are
  // read back as the file holds them.
  Close();
  // Reads the table list back as the file holds it.
  Disk().TableList().Open(kSystemSessionID, Disk().TableList().StartPageNo());
}

void TDUDDiskTableData::DeleteTable(int32_t sessionID, bool force) {
  auto guard = Lock();
  // The base runs first, with force passed through. The table is then opened for the system
  // session so that its managers exist to drop its storage.
  TDUDTableData::DeleteTable(sessionID, force);
  if (!open_) Open(kSystemSessionID);
  try {
    SchemaChange([&] {
      DropStorage(sessionID);
      Disk().TableList().Write(kSystemSessionID);
    });
  } catch (...) {
    ForgetFailedSchemaChange();
    // A commit can fail after it reached the file (its journal could not be emptied): then the
    // object goes as the table did, and the failure is still reported.
    if (Disk().TableList().Find(tableName_) == nullptr) DestroyWhenUnused();
    throw;
  }
  Close();
  DestroyWhenUnused();
}

void TDUDDiskTableData::ReplaceTable(TDUDTableData& replacedTable, int32_t sessionID) {
  auto guard = Lock();
  // Tables of one database file are all disk tables.
  auto& replaced = static_cast<TDUDDiskTableData&>(replacedTable);
  CheckRenamable();
  // Only the base checks of a deletion run here; the replaced table's storage is dropped inside
  // the schema change below.
  replaced.TDUDTableData::DeleteTable(sessionID, false);
  const std::string oldName = tableName_, newName = replaced.TableName();
  // As a rename, a multi-user replacement proves with the locks file that nobody uses this table.
  const bool openedHere = Disk().LockManager() != nullptr && !open_;
  try {
    if (openedHere) Open(kSystemSessionID);
    if (!replaced.open_) replaced.Open(kSystemSessionID);
    SchemaChange([&] {
      replaced.DropStorage(sessionID);
      // An exclusive lock taken and released at once proves that no other session has this table
      // open.
      RunExclusively(sessionID, [] {});
      Disk().TableList().Rename(oldName, newName);
      Disk().TableList().Write(kSystemSessionID);
    });
  } catch (...) {
    replaced.ForgetFailedSchemaChange();
    if (openedHere) Close();
    // As for a deletion: when the commit reached the file the objects follow it.
    if (Disk().TableList().Find(oldName) == nullptr) TakePlaceOf(replaced, newName);
    throw;
  }
  if (openedHere) Close();
  TakePlaceOf(replaced, newName);
}

void TDUDDiskTableData::TakePlaceOf(TDUDDiskTableData& replaced, const std::string& newName) {
  // The replaced object is closed and destroyed once unused, and this object takes its name.
  replaced.Close();
  replaced.DestroyWhenUnused();
  tableName_ = newName;
}

void TDUDDiskTableData::EmptyTable(int32_t sessionID) {
  auto guard = Lock();
  if (!open_) Open(sessionID);
  RunExclusively(sessionID, [&] {
    TDUDTableData::EmptyTable(sessionID);
    blobs_->DeleteAllBlobs(sessionID);
    recordManager_->EmptyTable(sessionID);
    WriteCounters(sessionID);
    // Passes false where record changes pass the cursor's HoldsChanges, applying the emptying at
    // once, inside the exclusive lock.
    ApplyChanges(sessionID, false);
  });
}

void TDUDDiskTableData::RenameTable(const std::string& newName, int32_t sessionID) {
  auto guard = Lock();
  const std::string oldName = tableName_;
  // A multi-user rename first proves, with the table's locks file, that nobody uses the table.
  const bool openedHere = Disk().LockManager() != nullptr && !open_;
  if (openedHere) Open(kSystemSessionID);
  try {
    TDUDTableData::RenameTable(newName, sessionID);
    SchemaChange([&] {
      // The same proof of no other user as in ReplaceTable, before the list entry is renamed.
      RunExclusively(sessionID, [] {});
      Disk().TableList().Rename(oldName, newName);
      Disk().TableList().Write(kSystemSessionID);
    });
  } catch (...) {
    // The name and the table list are both restored from before the rename.
    tableName_ = oldName;
    Disk().TableList().Open(kSystemSessionID, Disk().TableList().StartPageNo());
    if (openedHere) Close();
    throw;
  }
  if (openedHere) Close();
}

void TDUDDiskTableData::RenameField(const std::string& oldName, const std::string& newName) {
  auto guard = Lock();
  TDUDTableData::RenameField(oldName, newName);
  // The base changes the definitions in memory, and the metadata is then rewritten as a schema
  // change.
  SchemaChange([&] { WriteMetadata(kSystemSessionID); });
}

void TDUDDiskTableData::AddIndex(const TDUDIndexDef& definition, TDUDCursorState& cursor) {
  auto guard = Lock();
  TDUDTableData::AddIndex(definition, cursor);
  SchemaChange([&] { WriteMetadata(kSystemSessionID); });
}

void TDUDDiskTableData::DeleteIndex(int32_t indexID, TDUDCursorState& cursor) {
  auto guard = Lock();
  TDUDTableData::DeleteIndex(indexID, cursor);
  SchemaChange([&] { WriteMetadata(kSystemSessionID); });
}

int64_t TDUDDiskTableData::GetRecordIDRange(int32_t sessionID) {
  // With the table closed there is no record manager, and the range is 1.
  return recordManager_ ? Records().RecordIDRange(sessionID) : 1;
}

int64_t TDUDDiskTableData::RecordIDToBitNo(RecordID id) {
  // With 20 records per page, page 3 record 5 is bit 3 * 20 + 5 = 65. BitNoToRecordID turns 65
  // back into 65 / 20 = 3 and 65 % 20 = 5.
  return static_cast<int64_t>(id.PageNo) * Records().RecordsPerPage() + id.RecordNo;
}

RecordID TDUDDiskTableData::BitNoToRecordID(int64_t bitNo) {
  const int32_t perPage = Records().RecordsPerPage();
  return RecordID{static_cast<int32_t>(bitNo / perPage), static_cast<uint16_t>(bitNo % perPage)};
}

TDUDGetRecordResult TDUDDiskTableData::GetRecord(TDUDCursorState& cursor, TDUDGetRecordMode mode) {
  auto guard = Lock();
  RefreshSharedCounters(cursor.SessionID());
  // BLOB values held in the buffer are released before the next record is read into it.
  if (blobs_ && blobs_->HasBlobFields() && cursor.CurrentBuffer)
    blobs_->ReleaseRecordBlobValues(cursor.CurrentBuffer, false);
  return TDUDTableData::GetRecord(cursor, mode);
}

std::unique_ptr<TDUDLocalBLOBStream> TDUDDiskTableData::OpenBlob(TDUDCursorState& cursor, bool,
                                                                 TDUDBlobOpenMode openMode, int fieldNo) {
  auto guard = Lock();
  const TDUDFieldDef& field = BlobField(fieldManager_->Fields(), fieldNo);
  // 20149 when the field's BLOB block size is not positive.
  if (field.BlobBlockSize <= 0) RaiseError(20149);
  TDUDBlobStreamDescriptor descriptor = BlobDescriptor(field);
  auto store = std::make_unique<TDUDTemporaryStream>(InMemory());
  uint8_t* record = cursor.CurrentBuffer;
  // Writing, no buffer and a null field all give an empty stream, the third constructor argument
  // being true; nothing is loaded.
  if (openMode == bomWrite || record == nullptr || IsFieldNull(record, fieldNo))
    return std::make_unique<TDUDLocalBLOBStream>(std::move(store), descriptor, true, fieldNo, openMode);
  try {
    blobs_->LoadBlobIntoStream(cursor.SessionID(), record, *store, descriptor, fieldNo);
    store->SetPosition(0);
    // 20248 when the loaded descriptor has a negative uncompressed size.
    if (descriptor.UncompressedSize < 0) RaiseError(20248);
    return std::make_unique<TDUDLocalBLOBStream>(std::move(store), descriptor, false, fieldNo, openMode);
  } catch (...) {
    // A retry starts from the stored BLOB again; a value written and not yet posted is kept.
    blobs_->ReleaseBlobValue(record, fieldNo, false);
    throw;
  }
}

void TDUDDiskTableData::WriteBlob(TDUDCursorState& cursor, int fieldNo, TDUDLocalBLOBStream& stream) {
  auto guard = Lock();
  // Called for fieldNo alone; its result is not used.
  BlobField(fieldManager_->Fields(), fieldNo);
  // Raises 20151 when the cursor has no buffer to hold the value.
  if (!cursor.CurrentBuffer) RaiseError(20151);
  blobs_->SetBlobValue(cursor.CurrentBuffer, fieldNo, stream);
}

void TDUDDiskTableData::FreeBlob(uint8_t* record, int fieldNo) {
  auto guard = Lock();
  BlobField(fieldManager_->Fields(), fieldNo);
  if (blobs_ && record) blobs_->ReleaseBlobValue(record, fieldNo, false);
}

void TDUDDiskTableData::ReleaseRecordBlobValues(uint8_t* record) {
  auto guard = Lock();
  if (blobs_ && record) blobs_->ReleaseRecordBlobValues(record, true);
}

bool TDUDDiskTableData::StoreRecord(TDUDCursorState& cursor, const uint8_t* previous,
                                    const std::function<bool()>& store) {
  // Without BLOB fields the record is stored directly.
  if (!blobs_->HasBlobFields()) return store();
  const int32_t session = cursor.SessionID();
  // The BLOBs are stored before the record that refers to them. A store that throws or returns
  // false undoes them, and only success finishes them.
  const TDUDDiskBlobManager::RecordChanges changes =
      blobs_->StoreRecordBlobs(session, cursor.CurrentBuffer, previous);
  bool stored = false;
  try {
    stored = store();
  } catch (...) {
    blobs_->UndoRecordBlobs(session, cursor.CurrentBuffer, changes);
    throw;
  }
  if (!stored) {
    blobs_->UndoRecordBlobs(session, cursor.CurrentBuffer, changes);
    return false;
  }
  blobs_->FinishRecordBlobs(session, changes);
  return true;
}

bool TDUDDiskTableData::InsertRecord(TDUDCursorState& cursor) {
  auto guard = Lock();
  if (!recordManager_) RaiseError(20135);
  if (!cursor.CurrentBuffer) RaiseError(20136);
  const int32_t session = cursor.SessionID();
  // Refreshing first means autoinc values and counters are current in a shared file before a
  // number is handed out.
  RefreshSharedCounters(session);
  RecordID id;
  if (!StoreRecord(cursor, nullptr, [&] {
        if (!recordManager_->InsertRecord(session, cursor.CurrentBuffer, id)) return false;
        // InsertKeysOrUndo adds the index keys after the record is stored.
        InsertKeysOrUndo(session, cursor.CurrentBuffer, id);
        return true;
      }))
    return false;
  WriteCounters(session);
  cursor.CurrentRecordID = id;
  // The cursor moves onto the new record. Changes are held while the cursor is in a transaction or
  // batch and applied otherwise.
  cursor.AtBOF = cursor.AtEOF = false;
  ApplyChanges(session, cursor.HoldsChanges());
  Records().KeepInsertPage(session);
  return true;
}

bool TDUDDiskTableData::UpdateRecord(TDUDCursorState& cursor) {
  auto guard = Lock();
  if (!recordManager_) RaiseError(20137);
  if (!cursor.CurrentBuffer) RaiseError(20138);
  const int32_t session = cursor.SessionID();
  RefreshSharedCounters(session);
  const RecordID id = cursor.CurrentRecordID;
  const std::vector<uint8_t> previous = StoredRecord(session, id);
  // An empty stored image means the record is no longer there, and the update reports false.
  if (previous.empty()) return false;
  if (!StoreRecord(cursor, previous.data(),
                   [&] { return UpdateWithKeys(session, previous.data(), cursor.CurrentBuffer, id); }))
    return false;
  WriteCounters(session);
  ApplyChanges(session, cursor.HoldsChanges());
  return true;
}

bool TDUDDiskTableData::DeleteRecord(TDUDCursorState& cursor) {
  auto guard = Lock();
  if (!recordManager_) RaiseError(20139);
  const int32_t session = cursor.SessionID();
  RefreshSharedCounters(session);
  const RecordID doomed = cursor.CurrentRecordID;
  const std::vector<uint8_t> stored = StoredRecord(session, doomed);
  if (stored.empty()) return false;
  // The neighbour is found while the record and its keys still exist; after the delete it could
  // not be located.
  const std::optional<RecordID> neighbour = NeighbourAfterDelete(cursor);
  if (!DeleteWithKeys(session, stored.data(), doomed)) return false;
  // The buffer's values go with the record; it is about to hold the neighbour.
  if (blobs_->HasBlobFields()) {
    if (cursor.CurrentBuffer) blobs_->ReleaseRecordBlobValues(cursor.CurrentBuffer, true);
    // The record's BLOBs are deleted from the stored image, not from the buffer, whose values were
    // released just above.
    blobs_->DeleteRecordBlobs(session, stored.data());
  }
  WriteCounters(session);
  ApplyChanges(session, cursor.HoldsChanges());
  // The cursor rests on the neighbour found before the delete.
  RestAfterDelete(cursor, neighbour);
  return true;
}

void TDUDDiskTableData::SetPhysicalRecNo(TDUDCursorState& cursor, int64_t recNo) {
  auto guard = Lock();
  cursor.CurrentRecordID = Records().RecordAt(cursor.SessionID(), recNo);
}

int64_t TDUDDiskTableData::GetPhysicalRecNo(TDUDCursorState& cursor) {
  auto guard = Lock();
  return Records().NumberOf(cursor.SessionID(), cursor.CurrentRecordID);
}

int64_t TDUDDiskTableData::GetRecordCount(TDUDCursorState& cursor) {
  auto guard = Lock();
  // 20129 when the table is not open.
  if (!recordManager_) RaiseError(20129);
  RefreshSharedCounters(cursor.SessionID());
  return recordManager_->RecordCount();
}

void TDUDDiskTableData::RefreshSharedCounters(int32_t sessionID) {
  if (!open_ || !database_.MultiUser()) return;
  // Every read and change of a shared file starts here: a commit another process died in the
  // middle of is undone first, so that nothing half-written is read or built upon.
  Disk().Pages().RollBackAbandonedCommit();
  // Values numbered here but not yet stored (a record being posted, another session's open
  // transaction) stay: a refresh must never hand out a number twice.
  ReadCounters(sessionID, true);
}

void TDUDDiskTableData::RefreshSession(int32_t sessionID) {
  auto guard = Lock();
  // Called after a rollback: the counters are read back as the file now holds them for the
  // session.
  if (open_) ReadCounters(sessionID);
}

int64_t TDUDDiskTableData::GetLastAutoincValue(const TDUDSessionData& session, int fieldNo) {
  auto guard = Lock();
  return fieldManager_->GetLastAutoinc(session, fieldNo);
}

}  // namespace dud
