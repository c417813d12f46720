// The rollback journal beside a database file ("<database file>-journal"). Before the database
// file is changed, the bytes about to be overwritten (whole pages, the database header, pages
// about to be cut off) are appended here and made durable; the database is then changed and made
// durable, and the journal is emptied. A journal that is not empty when the database is opened
// belongs to work that never finished: its pre-images are written back, which returns the file to
// its state at the journal's start.
//
// File format (little-endian):
//   header   "DUDJRNL2", database size at the start (u64), the database's commit counter at the
//            start (i32), the database's 16-byte identity (journal_owner.h), CRC-32 of the 36
//            bytes before. A journal is rolled back only into the file it belongs to; one that
//            belongs elsewhere is left as it is and reported (31060). Journals written before
//            identities existed start "DUDJRNL1", the size, a reserved u32 and the CRC-32 of the
//            20 bytes before; they are rolled back into the file beside them as they always were.
//   records  kind (u32), length (u32), offset (u64), CRC-32 (u32) of these 16 bytes and the data,
//            reserved u32, then `length` data bytes
// Record kinds:
//   1 pre-image: the database bytes at `offset` before this journal's first change of them
//   2 checkpoint: everything before it is void; `offset` is the database size to restore; the
//     data lists (i32 each) pages allocated by sessions that had not committed at that moment
// Reading stops at the first record that is short or fails its CRC: it was being written when the
// process died, so the database write it guards never happened. A rollback reads the journal in
// pieces of bounded size, whatever the journal's size.
//
// While a journal is in use its first byte is locked, so another process can tell a journal of a
// live writer from one left behind. Before a journal is first relied on, its directory is synced:
// a journal whose name a power cut took away would guard nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/storage/pages/journal_owner.h"
#include "engine/storage/pages/uninitialized_allocator.h"
#include "platform/os/file.h"

namespace dud {

class TDUDRollbackJournal {
 public:
  static std::string JournalName(const std::string& databaseFileName);

  explicit TDUDRollbackJournal(std::string databaseFileName);
  ~TDUDRollbackJournal();

  // Syncing on by default; without it the journal is still written first, which protects against
  // a killed process but not against losing power.
  void SetDurable(bool durable) { durable_ = durable; }
  bool Durable() const { return durable_; }
  bool IsLive() const { return live_; }

  // Starts a journal for a database file of the given size and owner.
  void Begin(uint64_t databaseSize, const TDUDJournalOwner& owner);
  // Records the pre-image of a region (named by `key`: one key per page or header) unless this
  // journal already holds it. Bytes at or past the starting size need none: rolling back cuts the
  // file to that size.
  void Protect(int64_t key, os::File& database, uint64_t offset, uint32_t length);
  // Writes (and syncs) what was recorded; every database write waits for this.
  void Sync();
  // Declares the database durable as it is now, except for pages that sessions allocated and have
  // not committed: a rollback from here restores this state and frees those pages.
  void Checkpoint(uint64_t databaseSize, std::span<const int32_t> pendingPages);
  // The database changes are durable: the journal is emptied.
  void End();
  // Ends the journal and closes its file, removing it when `remove` (only when no other process
  // may be writing the database: another writer could be about to use it).
  void Close(bool remove);

  // Rolls the database back when a journal was left behind by a writer that is gone: restores the
  // pre-images and the size and syncs the database. Returns whether it rolled back; `pendingPages`
  // receives the pages the caller must free. The journal stays until Discard. A journal that does
  // not belong to the database (`owner`, as the file describes itself now) raises 31060 and is
  // left untouched, as is the database.
  bool RollBack(os::File& database, std::vector<int32_t>& pendingPages, const TDUDJournalOwner& owner);
  // Whether a journal left behind by a writer that is gone exists (RollBack would do something):
  // one that holds work and whose first byte nobody locks. Cheap while the journal is empty.
  bool NeedsRollBack();
  // Empties the journal after a rollback; `remove` deletes the file as well, which only a sole
  // user of the database may do (others keep it open and would go on writing a file without a
  // name).
  void Discard(bool remove);

 private:
  // Opens or creates the file and makes its name durable.
  void OpenFile();
  // Whether the journal holds work of a writer that is gone.
  static bool IsLeftBehind(os::File& journal);
  struct Start {
    uint64_t headerSize;
    uint64_t databaseSize;
    // None in a journal written before identities existed.
    std::optional<TDUDJournalOwner> owner;
  };
  // The journal's header when it is intact: the journal then guards work unless a live writer
  // holds it.
  static std::optional<Start> ReadStart(os::File& journal);
  static bool HoldsWork(os::File& journal) { return ReadStart(journal).has_value(); }
  // The end of the intact records from `start` on, and where the last checkpoint among them ends
  // (`start` when there is none), whose database size and pending pages it fills in.
  uint64_t ScanRecords(uint64_t start, uint64_t& afterCheckpoint, uint64_t& size,
                       std::vector<int32_t>& pendingPages);
  // Writes the pre-images of the records from `from` to `to` into the database.
  void RestorePreImages(os::File& database, uint64_t from, uint64_t to);
  void Append(uint32_t kind, uint64_t offset, std::span<const uint8_t> data);
  // A record of `size` data bytes at the end of the pending bytes, its CRC not yet set; SealRecord
  // sets it once the data is in place.
  uint8_t* AppendRecord(uint32_t kind, uint64_t offset, size_t size);
  void WritePending();
  void SealRecord(uint8_t* record, size_t size);

  std::string name_;
  os::File file_;
  bool durable_ = true;
  bool live_ = false;
  // Whether the directory was synced since the file was opened or created here.
  bool nameDurable_ = false;
  uint64_t startSize_ = 0;
  uint64_t writeOffset_ = 0;
  std::vector<uint8_t, TDUDUninitializedAllocator<uint8_t>> pending_;
  bool unflushed_ = false;  // written since the last Sync
  std::unordered_set<int64_t> protected_;
};

}  // namespace dud
