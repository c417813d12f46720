// The page store of a database file: creating and opening the file, reading and writing pages
// (with page encryption, and in the sealed format page seals checked on every read from the file:
// a damaged or tampered page raises instead of reading as data), allocating and freeing page numbers through the free-space maps, the
// byte locks between processes, and crash-safe commits through a rollback journal.
//
// A commit journals the pre-image of everything it overwrites, makes the journal durable, writes
// the header (state 1), the freed and changed pages, the changed map pages and the header again
// (state 2, commit counter up), makes the file durable and empties the journal. Allocations
// outside a commit change the maps in memory; in multi-user mode they write the map pages and the
// header at once (other processes must see them), journaled the same way, and the journal then
// stays in use until no session has allocations it has neither applied nor cancelled. A file only
// this process writes gets those map changes with the next commit, or when the journal is
// settled after a cancel; a file closed or killed before then never had them, which is what a
// rollback would make of it. A commit made while other sessions still hold such allocations ends with a journal
// checkpoint instead, so a crash keeps that commit and frees those sessions' pages.
//
// A shared file has one journal for all its processes. One that died during a commit leaves it
// behind, unlocked; every other process looks for such a journal before it reads or changes the
// file (RollBackAbandonedCommit) and rolls it back under the database lock, so each sees a commit
// whole or not at all, and nobody starts a journal of its own over it.
//
// A commit that fails half-way puts the file back as the last commit left it and drops every
// session's changes; the sessions that had changes must cancel before they commit again. When
// that rollback fails too (whatever the failure), the file refuses all work until a cancel
// retries the rollback successfully or the file is reopened (its journal then undoes the commit).
//
// A file whose header says a commit was under way, with no journal to undo it, opens read-only
// and needing repair. A journal beside the file that belongs to another file (journal_owner.h)
// is neither applied nor removed: the opening fails (31060), naming both.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/pages/database_file_format.h"
#include "engine/storage/pages/free_space_map.h"
#include "engine/storage/pages/page_manager.h"
#include "engine/storage/pages/rollback_journal.h"
#include "platform/os/file.h"

namespace dud {

class TDUDPageCipher;
class TDUDPageSeal;

class TDUDDiskPageManager : public TDUDPageManager, private TDUDMapPageStore {
 public:
  static constexpr int kLockAttempts = 4500;
  static constexpr uint32_t kLockIntervalMs = 20;

  TDUDDiskPageManager();
  ~TDUDDiskPageManager() override;

  // Creates the file (replacing one of the same name) and keeps it open, exclusively. An empty
  // password makes an unencrypted database; `format` chooses the sealed format or version 4.9.
  void CreateDatabaseFile(const std::string& fileName, const std::string& password, uint8_t algorithm,
                          uint16_t pagesPerExtent, uint16_t pageSize, const TDUDFileFormat& format = {});
  // Opens the file; an unfinished commit is rolled back first. A file that cannot be written
  // opens read-only (and not multi-user); an exclusive open is never multi-user. `needsRepair` is
  // set for a file whose last commit did not finish without a journal to undo it (such a file
  // also opens read-only), or of an old format version. Pages are decrypted with the algorithm the file names, whatever the caller's
  // setting.
  void OpenDatabaseFile(const std::string& fileName, const std::string& password, uint8_t algorithm,
                        bool& multiUser, bool exclusive, bool& needsRepair, bool& readOnly);
  // Closes the file. Allocations not yet applied or cancelled are undone.
  void CloseDatabaseFile();
  bool IsOpen() const { return file_.IsOpen(); }

  // A new 32-bit id, unique in the database; the first of a new database is 1.
  int32_t GetNextObjectID();
  // Cuts every free page at the end of the file.
  void TruncateFreeTail();
  // Syncs the database file.
  void FlushFileBuffers();
  // A shared file: when a process died during a commit, its journal is rolled back (under the
  // database lock) so that this process sees the whole commit or none of it. Cheap when there is
  // nothing to do; called before every read and change of a multi-user file.
  void RollBackAbandonedCommit();

  const std::string& FileName() const { return fileName_; }
  const TDUDDatabaseHeader& Header() const { return header_; }
  // Whether the file was left half-written by a commit nothing could undo (it is read-only).
  bool HalfWritten() const { return halfWritten_; }
  bool Sealed() const { return seal_ != nullptr; }
  uint64_t BaseOffset() const { return base_; }
  bool ReadOnly() const { return readOnly_; }
  bool MultiUser() const { return multiUser_; }
  TDUDFreeSpaceMap& FreeSpaceMap() { return *map_; }

  // Commits sync the file and the journal unless this is switched off (bulk work, benchmarks);
  // the journal is written first all the same, so a killed process still loses nothing committed.
  void SetDurable(bool durable);
  // How long byte locks are retried before giving up (kLockAttempts x kLockIntervalMs by default).
  void SetLockRetry(int attempts, uint32_t intervalMs);

  // Byte locks between processes. The database lock is counted: nested takers in this process
  // share one lock of the file. Each Try... gives up after the retry budget and returns false.
  bool TryLockDatabase();
  void UnlockDatabase();
  bool TryLockAllTables();
  void UnlockAllTables();
  // A byte lock on the byte at `offset` of a page (direct-access files lock their bytes so).
  bool TryLockPageByte(int32_t pageNo, int32_t offset);
  // One try, without waiting: for callers that pace their own retries.
  bool LockPageByteOnce(int32_t pageNo, int32_t offset);
  void UnlockPageByte(int32_t pageNo, int32_t offset);
  // Whether another process holds the byte's lock.
  bool IsPageByteLocked(int32_t pageNo, int32_t offset);
  // Whether another process holds a lock on any of `length` bytes from `offset` of a page.
  bool IsPageRegionLocked(int32_t pageNo, int32_t offset, int32_t length);
  // Bytes inside a page, read and written straight in the file: no cache, session or journal is
  // involved, so every process sees a write at once (direct-access files).
  void ReadPageBytes(int32_t pageNo, int32_t offset, std::span<uint8_t> bytes);
  void WritePageBytes(int32_t pageNo, int32_t offset, std::span<const uint8_t> bytes);
  // From now on the file refuses changes, as a file opened read-only does (a single-user opener
  // of a file that other processes use).
  void RefuseChanges() { readOnly_ = true; }

  int32_t GetTotalPageCount() override;
  bool IsOrdinaryPage(int32_t pageNo) override;
  void AllocatePageNo(TDUDPage& page) override;
  void FreePageNo(int32_t pageNo) override;
  bool ReadPage(TDUDPage& page) override;
  void WritePage(TDUDPage& page) override;
  void ApplyChanges(int32_t sessionID) override;
  void CancelChanges(int32_t sessionID) override;

 protected:
  void RefreshCachedPage(TDUDPage& page) override;
  int32_t RereadTotalPageCount() override;

 private:
  class DatabaseLock;

  // TDUDMapPageStore
  void ReadMapPage(int32_t pageNo, std::span<uint8_t> page) override;
  void WriteMapPage(int32_t pageNo, std::span<const uint8_t> page) override;
  void MarkPageFree(int32_t pageNo) override;
  void SetPageCount(int32_t totalPageCount) override;

  void OpenFile(const std::string& fileName, bool& multiUser, bool exclusive, bool& readOnly);
  void ReadDatabase(const std::string& password, bool& needsRepair);
  // Frees the pages of allocations a rollback undid, then removes the journal.
  void ReleaseUncommittedPages(const std::vector<int32_t>& pages);
  void ResetState();
  void RequireOpen() const;
  void RequireWritable() const;
  bool AcquireByte(uint64_t offset, int attempts);
  void ReleaseByte(uint64_t offset);
  uint64_t PageOffsetOf(int32_t pageNo) const { return PageOffset(base_, PageSize(), pageNo); }
  // The file offset of `length` bytes inside a page; raises for bytes outside the page.
  uint64_t PageByteOffset(int32_t pageNo, int32_t offset, int32_t length = 1);
  // Raises unless the number names an ordinary page of the file.
  void CheckPageNo(int32_t pageNo);

  void ReadHeaderFromFile();
  // The header as stored: encoded and, in the sealed format, sealed.
  void EncodeHeader(std::span<uint8_t, file_layout::kHeaderSize> bytes);
  // Sealed format: the keys and seals of a new or opened file; false when the password is wrong.
  bool StartSealing(const std::string& password, TDUDEncryptionBlock& block, bool created);
  // Sealed format: a page image as stored, encrypted (unless only its header is sealed or the
  // file is plain) and sealed, in place.
  void SealPageImage(int32_t pageNo, std::span<uint8_t> image);
  // Sealed format: a stored page image checked and decrypted in place; false when it is damaged
  // or not what this file stores.
  bool OpenSealedPage(int32_t pageNo, std::span<uint8_t> image);
  // In multi-user mode the header (and so the maps) is read again before it is used for changes.
  void RefreshSharedState();
  // Takes the map's counts into the header; true when they changed.
  bool SyncCountsToHeader();
  void WriteHeader();
  // After the maps changed: the counts go into the header, which a shared file gets at once; a
  // file of this process alone gets it with the map pages, by WriteMapChanges.
  void NoteMapChange();
  // Writes the map pages changed since they were last written and the header when its counts are
  // newer than the file's.
  void WriteMapChanges();

  void BeginJournal();
  void ProtectPage(int32_t pageNo);
  // Every change of the file goes through here: the pre-image of the region (named by `key`) is
  // journaled and made durable before `bytes` are written at `offset` inside it.
  void WriteRegion(int64_t key, uint64_t regionOffset, uint32_t regionLength, uint64_t offset,
                   std::span<const uint8_t> bytes);
  // After a commit, cancel or cut: once no session holds allocations it has neither applied nor
  // cancelled, the file is made durable and the journal emptied. With `checkpointPending`, a
  // checkpoint records the file as durable while such allocations remain.
  void SettleJournal(bool checkpointPending);
  // With a live journal: the file, header and page accounting back as the last commit left them.
  void RollBackToLastCommit();
  // After a commit failed half-way: the file is rolled back and every session's changes dropped;
  // when even the rollback fails the manager refuses work until it is retried or the file is
  // reopened.
  void AbandonFailedCommit();
  // After a failed commit whose rollback failed too: the rollback again; the manager works again
  // once it succeeds. Nothing to do otherwise.
  void RetryFailedRollBack();

  os::File file_;
  std::string fileName_;
  uint64_t base_ = 0;
  TDUDDatabaseHeader header_;
  std::unique_ptr<TDUDFreeSpaceMap> map_;
  std::unique_ptr<TDUDPageCipher> cipher_;
  uint8_t algorithm_ = 0;
  // Sealed format only: the seals, and the encryption block as stored (the header's seal covers it).
  std::unique_ptr<TDUDPageSeal> seal_;
  std::array<uint8_t, file_layout::kEncryptionBlockSize> encryptionBlock_{};
  std::unique_ptr<TDUDRollbackJournal> journal_;
  bool durable_ = true;
  // Whether the header in the file has the counts the maps in memory have.
  bool headerCurrent_ = true;
  bool readOnly_ = false;
  bool multiUser_ = false;
  bool recovering_ = false;
  bool mustReopen_ = false;
  // The header said a commit was under way and no journal undid it: read-only (31061 on writes).
  bool halfWritten_ = false;
  // Sessions whose changes a failed commit dropped: they must cancel before they commit again.
  std::set<int32_t> droppedSessions_;
  // Single-user work goes on without operating-system locks when the file system refuses them.
  bool lockingUnavailable_ = false;
  std::vector<uint8_t> scratch_;
  int databaseLockCount_ = 0;
  uint64_t databaseLockOffset_ = 0;
  int lockAttempts_ = kLockAttempts;
  uint32_t lockIntervalMs_ = kLockIntervalMs;
};

}  // namespace dud
