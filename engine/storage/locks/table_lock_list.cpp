/*
 * Linear searches over the entries of one session's list. Find and Remove match the lock type and
 * table exactly; FindCovering accepts any entry on the table whose type covers the request;
 * HasTable ignores the type; OfTypes returns copies.
 */
#include "engine/storage/locks/table_lock_list.h"

#include <algorithm>

#include "engine/storage/locks/table_lock_types.h"

namespace dud {

// Returns a pointer into the vector, so it is only usable until the next Add or Remove.
TDUDTableLockEntry* TDUDTableLockList::Find(int lockType, int32_t tableKey) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const TDUDTableLockEntry& entry) {
    return entry.LockType == lockType && entry.TableKey == tableKey;
  });
  return it == entries_.end() ? nullptr : &*it;
}

const TDUDTableLockEntry* TDUDTableLockList::FindCovering(int lockType, int32_t tableKey) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const TDUDTableLockEntry& entry) {
    return entry.TableKey == tableKey && TableLockCovers(entry.LockType, lockType);
  });
  return it == entries_.end() ? nullptr : &*it;
}

// Erases every entry with this type and table. It does nothing when there is none.
void TDUDTableLockList::Remove(int lockType, int32_t tableKey) {
  std::erase_if(entries_, [&](const TDUDTableLockEntry& entry) {
    return entry.LockType == lockType && entry.TableKey == tableKey;
  });
}

// The lock types are matched by a linear scan of the list given.
std::vector<TDUDTableLockEntry> TDUDTableLockList::OfTypes(std::initializer_list<int> lockTypes) const {
  std::vector<TDUDTableLockEntry> found;
  for (const TDUDTableLockEntry& entry : entries_)
    if (std::find(lockTypes.begin(), lockTypes.end(), entry.LockType) != lockTypes.end())
      found.push_back(entry);
  return found;
}

bool TDUDTableLockList::HasTable(int32_t tableKey) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const TDUDTableLockEntry& entry) { return entry.TableKey == tableKey; });
}

}  // namespace dud
