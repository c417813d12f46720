// The page manager: every table, index and BLOB store reads and writes pages through it. It keeps
// a shared cache of clean pages and, per session, the pages that session changed (private until
// ApplyChanges writes them, dropped by CancelChanges) and the page numbers it allocated and freed.
// The stores (database file, memory, temporary file) implement the page-level operations.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/storage/pages/page.h"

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
  int32_t DataSize() const { return pageSize_ - headerSize_; }

  // The store's operations.
  virtual int32_t GetTotalPageCount() = 0;
  // Whether GetPage may be asked for the page number: a page of the store that holds data (never
  // a page of the store's own bookkeeping).
  virtual bool IsOrdinaryPage(int32_t pageNo) { return pageNo >= 0 && pageNo < GetTotalPageCount(); }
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

  // Whether the session has changes not yet applied.
  bool HasChanges(int32_t sessionID) const;
  size_t CachedPageCount() const { return cache_.size(); }
  // Grows whenever pages may change other than through a session's writes to the pages it holds:
  // pages allocated or freed, a session's changes applied or cancelled, pages dropped or read again
  // after another process changed them. Positions remembered in pages stay valid while it and the
  // table's change counter stay the same.
  uint64_t ChangeGeneration() const { return generation_; }
  void SetCacheCapacity(size_t capacity) { capacity_ = capacity; }

 protected:
  // Drops any copy of the page number from the shared cache and every session.
  void ForgetPage(int32_t pageNo);
  // Drops every page object and every session's changes (the store is closing).
  void DropAllPages();
  // A store learns its page geometry when it opens; nothing may be cached then.
  void SetPageGeometry(int32_t pageSize, int32_t headerSize);
  // Raises the errors ApplyChanges would raise before writing anything.
  void CheckChangesApplicable(int32_t sessionID);
  // The pages ApplyChanges will write (in file order) and the page numbers it will free for the
  // session.
  std::vector<int32_t> PrivatePageNumbers(int32_t sessionID) const;
  std::vector<int32_t> FreedPageNumbers(int32_t sessionID) const;
  // Every page number some session allocated and has neither applied nor cancelled.
  std::vector<int32_t> PendingAllocations() const;
  // Called for a page found in the shared cache before it is handed out: a store shared with
  // other processes checks here that the copy is still current.
  virtual void RefreshCachedPage(TDUDPage& page);
  void NotePagesChanged() { ++generation_; }

 private:
  struct Session {
    std::unordered_map<int32_t, std::unique_ptr<TDUDPage>> privatePages;
    std::vector<int32_t> allocated;
    std::vector<int32_t> freed;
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
  void TouchUnpinned(TDUDPage& page);
  void Unlink(TDUDPage& page);
  void EvictOverCapacity();

  int32_t pageSize_;
  int32_t headerSize_;
  size_t capacity_ = kMaxCachedPages;
  uint64_t generation_ = 0;
  std::unordered_map<int32_t, std::unique_ptr<TDUDPage>> cache_;
  // Evicted page objects with buffers of their own, kept so that reading through a full cache
  // does not allocate.
  std::vector<std::unique_ptr<TDUDPage>> spare_;
  // Unpinned cached pages, least recently used first: a list threaded through the pages.
  TDUDPage* lruFirst_ = nullptr;
  TDUDPage* lruLast_ = nullptr;
  // Pages pinned now, so that a commit looks through the shared cache for pinned pages only when
  // there may be some. Pages dropped while pinned still count: it may be too high, never too low.
  size_t pinnedPages_ = 0;
  std::map<int32_t, Session> sessions_;
  // The session looked up last (map nodes stay where they are while the map grows).
  Session* lastSession_ = nullptr;
  int32_t lastSessionID_ = 0;
};

}  // namespace dud
