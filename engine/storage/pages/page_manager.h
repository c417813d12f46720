// The page manager: every table, index and BLOB store reads and writes pages through it. It keeps
// a shared cache of clean pages and, per session, the pages that session changed (private until
// ApplyChanges writes them, dropped by CancelChanges) and the page numbers it allocated and freed.
// The stores (database file, memory, temporary file) implement the page-level operations.
//
// A store may let changed pages spill: once more changed pages are unpinned in memory than the
// cache holds, those used least recently wait in a scratch file (page_spill_file.h) and come back
// when their session asks for them again or applies its changes. They stay the session's own
// throughout, so a transaction of any size needs memory for about twice the cache only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/storage/pages/page.h"
#include "engine/storage/pages/page_spill_file.h"

namespace dud {

class TDUDPageManager {
 public:
  static constexpr size_t kMaxCachedPages = 1000;

  TDUDPageManager(int32_t pageSize, int32_t headerSize);
  virtual ~TDUDPageManager();
  TDUDPageManager(const TDUDPageManager&) = delete;
  TDUDPageManager& operator=(const TDUDPageManager&) = delete;

  int32_t PageSize() const { return pageSize_; }
  int32_t HeaderSize() const { return headerSize_; }
  // Bytes at the end of every page that hold its seal (sealed file format), outside the data area.
  int32_t SealSize() const { return sealSize_; }
  int32_t DataSize() const { return pageSize_ - headerSize_ - sealSize_; }

  // The store's operations.
  virtual int32_t GetTotalPageCount() = 0;
  // Whether GetPage may be asked for the page number: a page of the store that holds data (never
  // a page of the store's own bookkeeping).
  virtual bool IsOrdinaryPage(int32_t pageNo) { return pageNo >= 0 && pageNo < GetTotalPageCount(); }
  // Whether the store holds at least `pageCount` pages. A store other processes share may have
  // grown since this one last looked, so a no is asked again of the store itself: a page beyond
  // the count remembered here is not yet a sign of damage.
  bool HoldsPages(int64_t pageCount) {
    return pageCount <= GetTotalPageCount() || pageCount <= RereadTotalPageCount();
  }
  // Gives the page a fresh page number and an initialised buffer.
  virtual void AllocatePageNo(TDUDPage& page) = 0;
  virtual void FreePageNo(int32_t pageNo) = 0;
  // Fills the page's buffer from the store; false when it could not be read.
  virtual bool ReadPage(TDUDPage& page) = 0;
  virtual void WritePage(TDUDPage& page) = 0;

  // Remembers the page number in the session's freed list; it is returned at ApplyChanges.
  virtual void FreePage(int32_t sessionID, int32_t pageNo);
  // A pinned page: the session's private copy, the shared cache's, or one read from the store,
  // whose type must be the expected one (kAnyPageType accepts any).
  virtual TDUDPage& GetPage(int32_t sessionID, int32_t pageNo, uint8_t expectedType);
  virtual void ApplyChanges(int32_t sessionID);
  // A new pinned, dirty page of the type, private to the session.
  TDUDPage& AllocatePage(int32_t sessionID, uint8_t pageType);
  // Every GetPage and AllocatePage is paired with one ReleasePage. A caller that changed the
  // page's bytes sets its Dirty flag first.
  void ReleasePage(TDUDPage& page);
  virtual void CancelChanges(int32_t sessionID);

  // Savepoints: marks in a session's changes that a failed statement or record change goes back
  // to, so that it leaves the session's transaction as it found it. Going back restores every page
  // the session changed since the mark, drops the pages it changed for the first time or allocated
  // (their numbers are freed again) and forgets the pages it freed. Marks nest; applying or
  // cancelling the session's changes ends them all. A mark that cannot be gone back to (its pages
  // were dropped meanwhile, a page is still pinned) raises 31048, and then only cancelling
  // the session's changes is sound.
  void MarkSavepoint(int32_t sessionID);
  // The innermost mark goes; the changes since stay.
  void ReleaseSavepoint(int32_t sessionID);
  // Back to the innermost mark, which goes too.
  void RollbackToSavepoint(int32_t sessionID);

  // Whether the session has changes not yet applied.
  bool HasChanges(int32_t sessionID) const;
  size_t CachedPageCount() const { return cache_.size(); }
  // Grows whenever pages may change other than through a session's writes to the pages it holds:
  // pages allocated or freed, a session's changes applied or cancelled, pages dropped or read again
  // after another process changed them. Positions remembered in pages stay valid while it and the
  // table's change counter stay the same.
  uint64_t ChangeGeneration() const { return generation_; }
  void SetCacheCapacity(size_t capacity) { capacity_ = capacity; }
  // Whether changed pages beyond the cache's capacity spill (off by default: a store in memory
  // would only copy its pages about).
  void SetSpillChanges(bool spill) { spillChanges_ = spill; }
  // Changed pages held in memory and in the scratch file, over all sessions.
  size_t PrivatePagesInMemory() const;
  size_t SpilledPageCount() const;

 protected:
  // Drops any copy of the page number from the shared cache and every session.
  void ForgetPage(int32_t pageNo);
  // Drops every page object and every session's changes (the store is closing).
  void DropAllPages();
  // A store learns its page geometry when it opens; nothing may be cached then.
  void SetPageGeometry(int32_t pageSize, int32_t headerSize, int32_t sealSize = 0);
  // Raises the errors ApplyChanges would raise before writing anything.
  void CheckChangesApplicable(int32_t sessionID);
  // The pages ApplyChanges will write (in file order) and the page numbers it will free for the
  // session.
  std::vector<int32_t> PrivatePageNumbers(int32_t sessionID) const;
  std::vector<int32_t> FreedPageNumbers(int32_t sessionID) const;
  // Every page number some session allocated and has neither applied nor cancelled.
  std::vector<int32_t> PendingAllocations() const;
  // The sessions that have changes not yet applied.
  std::vector<int32_t> SessionsWithChanges() const;
  // Called for a page found in the shared cache before it is handed out: a store shared with
  // other processes checks here that the copy is still current.
  virtual void RefreshCachedPage(TDUDPage& page);
  // The page count as the store has it now (stores nobody else changes: the count they keep).
  virtual int32_t RereadTotalPageCount() { return GetTotalPageCount(); }
  void NotePagesChanged() { ++generation_; }

 private:
  struct Savepoint {
    size_t allocated = 0;
    size_t freed = 0;
    // Every page the session reached or allocated since the mark: its bytes when it was already
    // the session's changed page, none when going back drops it.
    std::unordered_map<int32_t, std::optional<std::vector<uint8_t>>> before;
  };
  struct Session {
    std::unordered_map<int32_t, std::unique_ptr<TDUDPage>> privatePages;
    // Changed pages waiting in the scratch file: page number to slot.
    std::unordered_map<int32_t, uint64_t> spilled;
    std::vector<int32_t> allocated;
    std::vector<int32_t> freed;
    std::vector<Savepoint> savepoints;  // innermost last
  };
  // Unpinned pages, least recently used first, threaded through the pages.
  struct PageList {
    TDUDPage* first = nullptr;
    TDUDPage* last = nullptr;
  };

  // Every page access asks, nearly always for the session that asked last.
  Session& SessionOf(int32_t sessionID) {
    return lastSession_ != nullptr && lastSessionID_ == sessionID ? *lastSession_ : SwitchSession(sessionID);
  }
  Session& SwitchSession(int32_t sessionID);
  // A page object for a page about to be read: an evicted one when there is one (its bytes are
  // stale until the read), else a new one.
  std::unique_ptr<TDUDPage> PageToRead(int32_t pageNo);
  void CachePage(std::unique_ptr<TDUDPage> page);
  // The list an unpinned page belongs in: the shared cache's, or the one of changed pages.
  PageList& ListOf(const TDUDPage& page) { return page.inSharedCache_ ? lru_ : privateLru_; }
  void TouchUnpinned(TDUDPage& page);
  void Unlink(TDUDPage& page);
  void EvictOverCapacity();
  // Moves changed pages used least recently to the scratch file while more than the cache's
  // capacity of them are in memory.
  void SpillOverCapacity();
  // Brings a spilled page back into the session's private list (dirty, unpinned).
  TDUDPage& LoadSpilled(Session& session, int32_t pageNo, uint64_t slot);
  // Drops the session's private copy of the page, in memory or spilled.
  void DropPrivate(Session& session, int32_t pageNo);
  // Tells the session's savepoints of a page it reached (`wasPrivate`: it was its changed page
  // already) or allocated; each keeps what it learns first.
  void NoteSavepointPage(Session& session, const TDUDPage& page, bool wasPrivate);

  int32_t pageSize_;
  int32_t headerSize_;
  int32_t sealSize_ = 0;
  size_t capacity_ = kMaxCachedPages;
  uint64_t generation_ = 0;
  std::unordered_map<int32_t, std::unique_ptr<TDUDPage>> cache_;
  // Evicted page objects with buffers of their own, kept so that reading through a full cache
  // does not allocate.
  std::vector<std::unique_ptr<TDUDPage>> spare_;
  PageList lru_;
  // Changed pages in memory that no one has pinned: the candidates for spilling.
  PageList privateLru_;
  bool spillChanges_ = false;
  TDUDPageSpillFile spill_;
  // Pages pinned now, so that a commit looks through the shared cache for pinned pages only when
  // there may be some. Pages dropped while pinned still count: it may be too high, never too low.
  size_t pinnedPages_ = 0;
  std::map<int32_t, Session> sessions_;
  // The session looked up last (map nodes stay where they are while the map grows).
  Session* lastSession_ = nullptr;
  int32_t lastSessionID_ = 0;
};

}  // namespace dud
