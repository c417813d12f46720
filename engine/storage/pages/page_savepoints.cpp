// Savepoints of the page manager (see page_manager.h): what a session's changes looked like at a
// mark, learnt page by page as the session reaches pages after it, so that a mark costs nothing
// and going back costs the pages changed since.
#include <cstring>

#include "engine/core/errors.h"
#include "engine/storage/pages/page_manager.h"

namespace dud {
namespace {

// The session's pages were dropped (a failed commit, a closed store), its mark is unknown, or a
// page to restore is still pinned.
[[noreturn]] void RaiseSavepointLost() { RaiseError(31048); }

}  // namespace

void TDUDPageManager::MarkSavepoint(int32_t sessionID) {
  Session& session = SessionOf(sessionID);
  Savepoint mark;
  mark.allocated = session.allocated.size();
  mark.freed = session.freed.size();
  session.savepoints.push_back(std::move(mark));
}

void TDUDPageManager::ReleaseSavepoint(int32_t sessionID) {
  Session& session = SessionOf(sessionID);
  if (!session.savepoints.empty()) session.savepoints.pop_back();
}

void TDUDPageManager::NoteSavepointPage(Session& session, const TDUDPage& page, bool wasPrivate) {
  for (Savepoint& mark : session.savepoints) {
    if (mark.before.count(page.PageNo()) > 0) continue;
    std::optional<std::vector<uint8_t>> bytes;
    if (wasPrivate) bytes.emplace(page.Buffer(), page.Buffer() + pageSize_);
    mark.before.emplace(page.PageNo(), std::move(bytes));
  }
}

void TDUDPageManager::RollbackToSavepoint(int32_t sessionID) {
  Session& session = SessionOf(sessionID);
  if (session.savepoints.empty()) RaiseSavepointLost();
  Savepoint mark = std::move(session.savepoints.back());
  session.savepoints.pop_back();
  NotePagesChanged();
  // Nothing changes until every page to restore is known to be there and free to change.
  std::vector<std::pair<TDUDPage*, const std::vector<uint8_t>*>> restores;
  for (const auto& [pageNo, bytes] : mark.before) {
    if (!bytes) continue;
    auto it = session.privatePages.find(pageNo);
    TDUDPage* page = nullptr;
    if (it != session.privatePages.end()) {
      page = it->second.get();
    } else if (auto spilled = session.spilled.find(pageNo); spilled != session.spilled.end()) {
      page = &LoadSpilled(session, pageNo, spilled->second);
    }
    if (page == nullptr || page->PinCount > 0) RaiseSavepointLost();
    restores.emplace_back(page, &*bytes);
  }
  for (const auto& [pageNo, bytes] : mark.before) {
    if (bytes) continue;
    const auto owned = session.privatePages.find(pageNo);
    if (owned != session.privatePages.end() && owned->second->PinCount > 0) RaiseSavepointLost();
    if (auto it = cache_.find(pageNo); it != cache_.end() && it->second->PinCount > 0) RaiseSavepointLost();
  }
  for (auto& [page, bytes] : restores) {
    std::memcpy(page->Buffer(), bytes->data(), bytes->size());
    page->Dirty = true;
  }
  for (const auto& [pageNo, bytes] : mark.before)
    if (!bytes) DropPrivate(session, pageNo);
  for (size_t i = mark.allocated; i < session.allocated.size(); ++i) FreePageNo(session.allocated[i]);
  session.allocated.resize(mark.allocated);
  session.freed.resize(mark.freed);
}

}  // namespace dud
