/*
 * Caches pages for sessions on top of a store whose subclass supplies AllocatePageNo, FreePageNo,
 * ReadPage and WritePage. Unchanged pages live in one shared cache; a page released dirty moves to
 * its session's private list. Unpinned pages are kept in lru_ or privateLru_, ordered from least
 * to most recently released. Private pages beyond capacity are spilled to spill_ and loaded back
 * on demand. GetPage or AllocatePage pins a page and ReleasePage unpins it; ApplyChanges writes a
 * session's private pages and returns its freed numbers, while CancelChanges discards those pages
 * and returns its allocated numbers.
 */
#include "engine/storage/pages/page_manager.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/storage/tables/session_data.h"
#include "platform/os/random.h"

namespace dud {
namespace {

// A session's freed page numbers in order, looked up by binary search: a commit asks about every
// changed page, and a large one has thousands of changed pages and hundreds of freed ones.
std::vector<int32_t> Sorted(std::vector<int32_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

TDUDPageManager::TDUDPageManager(int32_t pageSize, int32_t headerSize)
    : pageSize_(pageSize), headerSize_(headerSize) {}

TDUDPageManager::~TDUDPageManager() = default;

TDUDPageManager::Session& TDUDPageManager::SwitchSession(int32_t sessionID) {
  // operator[] creates an empty session the first time an ID is seen.
  lastSession_ = &sessions_[sessionID];
  lastSessionID_ = sessionID;
  return *lastSession_;
}

bool TDUDPageManager::HasChanges(int32_t sessionID) const {
  auto it = sessions_.find(sessionID);
  if (it == sessions_.end()) return false;
  const Session& s = it->second;
  // An unknown session has no changes; any private, spilled, allocated or freed entry counts as
  // one.
  return !s.privatePages.empty() || !s.spilled.empty() || !s.allocated.empty() || !s.freed.empty();
}

size_t TDUDPageManager::PrivatePagesInMemory() const {
  size_t count = 0;
  for (const auto& [id, session] : sessions_) count += session.privatePages.size();
  return count;
}

size_t TDUDPageManager::SpilledPageCount() const {
  size_t count = 0;
  for (const auto& [id, session] : sessions_) count += session.spilled.size();
  return count;
}

void TDUDPageManager::Unlink(TDUDPage& page) {
  if (!page.inLru_) return;
  // A missing neighbour means the page was at that end, so the list's own end pointer is moved
  // instead.
  PageList& list = ListOf(page);
  (page.lruPrev_ ? page.lruPrev_->lruNext_ : list.first) = page.lruNext_;
  (page.lruNext_ ? page.lruNext_->lruPrev_ : list.last) = page.lruPrev_;
  page.lruPrev_ = page.lruNext_ = nullptr;
  page.inLru_ = false;
}

void TDUDPageManager::TouchUnpinned(TDUDPage& page) {
  Unlink(page);
  PageList& list = ListOf(page);
  // Appends at the tail, the most recently used end; eviction and spilling take from the head.
  page.lruPrev_ = list.last;
  (list.last ? list.last->lruNext_ : list.first) = &page;
  list.last = &page;
  page.inLru_ = true;
}

void TDUDPageManager::CachePage(std::unique_ptr<TDUDPage> page) {
  TDUDPage& p = *page;
  p.inSharedCache_ = true;
  auto [it, fresh] = cache_.try_emplace(p.PageNo());
  if (!fresh) {
    // A newer copy of the same page replaces the stale one.
    Unlink(*it->second);
  }
  it->second = std::move(page);
  // Pinned pages stay off the list, so only unpinned ones can be evicted.
  if (p.PinCount == 0) TouchUnpinned(p);
}

namespace {
// Up to eight evicted page objects are kept for reuse by PageToRead.
constexpr size_t kSparePages = 8;
}  // namespace

void TDUDPageManager::EvictOverCapacity() {
  // Stops when every cached page is pinned, so the cache can stay above capacity until pages are
  // released.
  while (cache_.size() > capacity_ && lru_.first != nullptr) {
    TDUDPage* victim = lru_.first;
    Unlink(*victim);
    auto it = cache_.find(victim->PageNo());
    std::unique_ptr<TDUDPage> evicted = std::move(it->second);
    cache_.erase(it);
    // Only objects owning a buffer of the current geometry are kept: a borrowed buffer belongs to
    // the store, and an old size would not fit new reads.
    if (spare_.size() < kSparePages && evicted->OwnsBuffer() && evicted->PageSize() == pageSize_ &&
        evicted->HeaderSize() == headerSize_)
      spare_.push_back(std::move(evicted));
  }
}

std::unique_ptr<TDUDPage> TDUDPageManager::PageToRead(int32_t pageNo) {
  // A reused object keeps its old buffer and bytes for the reader to overwrite; its flags are
  // reset below.
  if (spare_.empty()) return std::make_unique<TDUDPage>(*this, pageNo, pageSize_, headerSize_);
  std::unique_ptr<TDUDPage> page = std::move(spare_.back());
  spare_.pop_back();
  page->SetPageNo(pageNo);
  page->Dirty = false;
  page->PinCount = 0;
  page->SessionID = -1;
  page->ReadFromFile = false;
  page->Encryptable = true;
  page->inSharedCache_ = false;
  return page;
}

void TDUDPageManager::ForgetPage(int32_t pageNo) {
  NotePagesChanged();
  // Removes every copy of the number: the shared one and each session's private or spilled one.
  if (auto it = cache_.find(pageNo); it != cache_.end()) {
    Unlink(*it->second);
    cache_.erase(it);
  }
  for (auto& [id, session] : sessions_) DropPrivate(session, pageNo);
}

void TDUDPageManager::DropPrivate(Session& session, int32_t pageNo) {
  if (auto it = session.privatePages.find(pageNo); it != session.privatePages.end()) {
    Unlink(*it->second);
    session.privatePages.erase(it);
  }
  if (auto it = session.spilled.find(pageNo); it != session.spilled.end()) {
    spill_.Drop(it->second);
    session.spilled.erase(it);
  }
}

void TDUDPageManager::SpillOverCapacity() {
  if (!spillChanges_ || privateLru_.first == nullptr) return;
  size_t inMemory = PrivatePagesInMemory();
  // With capacity 100, spilling starts at 101 private pages in memory and writes out the oldest
  // until 75 remain.
  if (inMemory <= capacity_) return;
  // Down to three quarters, so that the next spill waits a while.
  const size_t target = capacity_ - capacity_ / 4;
  while (inMemory > target && privateLru_.first != nullptr) {
    TDUDPage& victim = *privateLru_.first;
    Session& owner = SessionOf(victim.SessionID);
    const int32_t pageNo = victim.PageNo();
    // The whole page image goes out, header included, and the slot is remembered under the owner's
    // page number.
    const uint64_t slot = spill_.Put(std::span<const uint8_t>(victim.Buffer(), static_cast<size_t>(pageSize_)));
    owner.spilled[pageNo] = slot;
    Unlink(victim);
    // Unlinked before erasing, so the list never points at the destroyed object.
    owner.privatePages.erase(pageNo);
    --inMemory;
  }
}

TDUDPage& TDUDPageManager::LoadSpilled(Session& session, int32_t pageNo, uint64_t slot) {
  std::unique_ptr<TDUDPage> page = PageToRead(pageNo);
  page->EnsureBuffer();
  spill_.Take(slot, std::span<uint8_t>(page->Buffer(), static_cast<size_t>(pageSize_)));
  // A spilled page is a changed page, so it comes back dirty and private.
  page->Dirty = true;
  session.spilled.erase(pageNo);
  TDUDPage& loaded = *page;
  session.privatePages[pageNo] = std::move(page);
  TouchUnpinned(loaded);
  return loaded;
}

TDUDPage& TDUDPageManager::GetPage(int32_t sessionID, int32_t pageNo, uint8_t expectedType) {
  if (sessionID == kInvalidSessionID) RaiseError(20186);
  SpillOverCapacity();
  Session& session = SessionOf(sessionID);
  TDUDPage* page = nullptr;
  // The session's own copy comes before the shared one, so it sees its uncommitted changes.
  if (auto it = session.privatePages.find(pageNo); it != session.privatePages.end()) {
    page = it->second.get();
  } else if (auto spilled = session.spilled.find(pageNo); spilled != session.spilled.end()) {
    page = &LoadSpilled(session, pageNo, spilled->second);
  } else if (auto cached = cache_.find(pageNo); cached != cache_.end()) {
    page = cached->second.get();
    // A cached page pinned by another session is refused with 20090; an unpinned one may be taken
    // by any session.
    if (page->PinCount > 0 && page->SessionID != sessionID) RaiseError(20090);
    RefreshCachedPage(*page);
  } else {
    std::unique_ptr<TDUDPage> fresh = PageToRead(pageNo);
    // A page that cannot be read is not cached: later readers must not take its garbage for data.
    if (!ReadPage(*fresh)) RaiseError(20167);
    // The type is checked only for pages with a header and only when the caller names a type.
    if (expectedType != kAnyPageType && headerSize_ > 0 && fresh->PageType() != expectedType)
      RaiseError(20153, expectedType, fresh->PageType());
    page = fresh.get();
    CachePage(std::move(fresh));
  }
  if (!session.savepoints.empty()) NoteSavepointPage(session, *page, !page->inSharedCache_);
  // A pinned page is off the eviction lists; pinnedPages_ counts pages, not pins, so it grows only
  // on the first pin.
  Unlink(*page);
  page->SessionID = sessionID;
  if (page->PinCount++ == 0) ++pinnedPages_;
  return *page;
}

TDUDPage& TDUDPageManager::AllocatePage(int32_t sessionID, uint8_t pageType) {
  NotePagesChanged();
  SpillOverCapacity();
  auto page = std::make_unique<TDUDPage>(*this, -1, pageSize_, headerSize_);
  // The store sets the number; a negative one means it had none and raises 20064.
  AllocatePageNo(*page);
  if (page->PageNo() < 0) RaiseError(20064);
  page->PinCount = 1;
  ++pinnedPages_;
  page->SessionID = sessionID;
  page->Dirty = true;
  page->ReadFromFile = false;
  if (headerSize_ > 0) {
    page->SetPageType(pageType);
    // A random stamp from 0 to 2^30 - 1.
    page->SetStamp(static_cast<int32_t>(os::RandomBelow(1073741824)));
  }
  // A cached copy left from an earlier use of this number is dropped, so GetPage finds the new
  // private page.
  if (auto it = cache_.find(page->PageNo()); it != cache_.end()) {
    Unlink(*it->second);
    cache_.erase(it);
  }
  Session& session = SessionOf(sessionID);
  // Recorded so CancelChanges can hand the number back.
  session.allocated.push_back(page->PageNo());
  if (!session.savepoints.empty()) NoteSavepointPage(session, *page, false);
  TDUDPage& result = *page;
  session.privatePages[page->PageNo()] = std::move(page);
  return result;
}

void TDUDPageManager::ReleasePage(TDUDPage& page) {
  // Only a pinned page is decremented, so an extra release cannot drive the count negative;
  // pinnedPages_ drops when the last pin goes.
  if (page.PinCount > 0 && --page.PinCount == 0) --pinnedPages_;
  if (page.PinCount > 0) return;
  page.ReadFromFile = false;
  if (page.inSharedCache_) {
    if (page.Dirty) {
      // A changed page becomes the session's private copy until its changes are applied.
      auto it = cache_.find(page.PageNo());
      std::unique_ptr<TDUDPage> owned = std::move(it->second);
      cache_.erase(it);
      owned->inSharedCache_ = false;
      // The page goes to the session that last pinned it, as recorded in SessionID.
      SessionOf(page.SessionID).privatePages[page.PageNo()] = std::move(owned);
      TouchUnpinned(page);
    } else {
      // The cache may have grown past its capacity while every page in it was pinned.
      TouchUnpinned(page);
      EvictOverCapacity();
    }
  } else {
    TouchUnpinned(page);  // a changed page, a candidate for spilling
  }
}

void TDUDPageManager::FreePage(int32_t sessionID, int32_t pageNo) {
  NotePagesChanged();
  // Only recorded: the number stays in use and its copies stay until ApplyChanges.
  SessionOf(sessionID).freed.push_back(pageNo);
}

void TDUDPageManager::CheckChangesApplicable(int32_t sessionID) {
  // The scan runs only when some page is pinned; a cached page pinned by this session raises
  // 20152.
  if (pinnedPages_ > 0) {
    for (const auto& [number, page] : cache_)
      if (page->PinCount > 0 && page->SessionID == sessionID) RaiseError(20152);
  }
  Session& session = SessionOf(sessionID);
  const std::vector<int32_t> freed = Sorted(session.freed);
  for (auto& [number, page] : session.privatePages) {
    // Freed pages are skipped because they are dropped, not written, whatever their state.
    if (std::binary_search(freed.begin(), freed.end(), number)) continue;
    if (!page->Dirty) RaiseError(20085);
    if (page->PinCount > 0) RaiseError(20086);
  }
}

void TDUDPageManager::ApplyChanges(int32_t sessionID) {
  // Everything is checked before anything is written, so a refused commit changes nothing.
  CheckChangesApplicable(sessionID);
  NotePagesChanged();
  Session& session = SessionOf(sessionID);
  // Private and spilled copies of freed numbers go first, so they are neither written nor left
  // behind.
  for (int32_t pageNo : session.freed) DropPrivate(session, pageNo);
  for (int32_t pageNo : session.freed) {
    FreePageNo(pageNo);
    if (auto it = cache_.find(pageNo); it != cache_.end()) {
      Unlink(*it->second);
      cache_.erase(it);
    }
  }
  session.freed.clear();
  session.allocated.clear();
  session.savepoints.clear();
  // A page leaves the private list only once written, so a failed write leaves the rest intact.
  // The pages go out in file order: a growing file then grows from front to back.
  for (int32_t pageNo : PrivatePageNumbers(sessionID)) {
    auto it = session.privatePages.find(pageNo);
    if (it == session.privatePages.end()) {
      // Spilled pages come back one at a time: the commit needs no more memory than they did.
      LoadSpilled(session, pageNo, session.spilled.at(pageNo));
      it = session.privatePages.find(pageNo);
    }
    WritePage(*it->second);
    Unlink(*it->second);
    it->second->Dirty = false;
    // The written page joins the shared cache when there is room or when it replaces a cached
    // copy; otherwise the erase below destroys it.
    if (cache_.size() < capacity_ || cache_.count(pageNo) > 0) CachePage(std::move(it->second));
    session.privatePages.erase(it);
  }
  EvictOverCapacity();
}

std::vector<int32_t> TDUDPageManager::PrivatePageNumbers(int32_t sessionID) const {
  std::vector<int32_t> numbers;
  if (auto it = sessions_.find(sessionID); it != sessions_.end()) {
    const Session& session = it->second;
    const std::vector<int32_t> freed = Sorted(session.freed);
    for (const auto& [number, page] : session.privatePages)
      if (!std::binary_search(freed.begin(), freed.end(), number)) numbers.push_back(number);
    for (const auto& [number, slot] : session.spilled)
      if (!std::binary_search(freed.begin(), freed.end(), number)) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::vector<int32_t> TDUDPageManager::FreedPageNumbers(int32_t sessionID) const {
  auto it = sessions_.find(sessionID);
  // A copy in the order FreePage recorded them; empty for an unknown session.
  return it == sessions_.end() ? std::vector<int32_t>{} : it->second.freed;
}

std::vector<int32_t> TDUDPageManager::PendingAllocations() const {
  std::vector<int32_t> numbers;
  for (const auto& [id, session] : sessions_) numbers.insert(numbers.end(), session.allocated.begin(), session.allocated.end());
  return numbers;
}

std::vector<int32_t> TDUDPageManager::SessionsWithChanges() const {
  std::vector<int32_t> ids;
  for (const auto& [id, session] : sessions_)
    if (HasChanges(id)) ids.push_back(id);
  return ids;
}

// Does nothing here; GetPage calls it on every hit in the shared cache.
void TDUDPageManager::RefreshCachedPage(TDUDPage&) {}

void TDUDPageManager::DropAllPages() {
  NotePagesChanged();
  // List heads are reset before the containers destroy the page objects they point to.
  lru_ = {};
  privateLru_ = {};
  pinnedPages_ = 0;
  cache_.clear();
  spare_.clear();
  sessions_.clear();
  spill_.Clear();
  lastSession_ = nullptr;
}

void TDUDPageManager::SetPageGeometry(int32_t pageSize, int32_t headerSize, int32_t sealSize) {
  NotePagesChanged();
  // Spare objects and spilled images have the old sizes, so both are discarded; cached pages are
  // left as they are.
  spare_.clear();
  spill_.Clear();
  pageSize_ = pageSize;
  headerSize_ = headerSize;
  sealSize_ = sealSize;
}

void TDUDPageManager::CancelChanges(int32_t sessionID) {
  NotePagesChanged();
  Session& session = SessionOf(sessionID);
  // Every page is checked before anything is discarded, so a refused cancel leaves the session's
  // lists untouched.
  for (auto& [number, page] : session.privatePages) {
    if (!page->Dirty) RaiseError(20087);
    if (page->PinCount > 0) RaiseError(20088);
  }
  for (auto& [number, page] : session.privatePages) Unlink(*page);
  session.privatePages.clear();
  for (const auto& [number, slot] : session.spilled) spill_.Drop(slot);
  session.spilled.clear();
  // Allocated numbers go back to the store; freed ones were never returned, so forgetting them
  // keeps those pages in use.
  for (int32_t pageNo : session.allocated) FreePageNo(pageNo);
  session.allocated.clear();
  session.freed.clear();
  session.savepoints.clear();
}

}  // namespace dud
