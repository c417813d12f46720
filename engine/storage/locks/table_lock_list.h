// The table locks one session holds in this process, one entry per lock type and table. The
// count says how often the session asked for the lock; the file flag whether the entry took a
// byte (or, for an exclusive lock, the file lock) in the table's locks file. An entry without it
// is implied by a covering lock the session holds on the same table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/storage/records/record_id.h"

namespace dud {

class TDUDTableLocksFile;

struct TDUDTableLockEntry {
  int LockType = 0;
  int32_t TableKey = -1;  // the start page of the table's locks file
  int32_t Count = 0;
  bool FileFlag = false;
  TDUDTableLocksFile* File = nullptr;
  RecordID Record;  // the locked record of a record lock
};

class TDUDTableLockList {
 public:
  TDUDTableLockEntry* Find(int lockType, int32_t tableKey);
  // An entry on the table whose type covers the given one (the same type included).
  const TDUDTableLockEntry* FindCovering(int lockType, int32_t tableKey) const;
  void Add(const TDUDTableLockEntry& entry) { entries_.push_back(entry); }
  void Remove(int lockType, int32_t tableKey);
  const std::vector<TDUDTableLockEntry>& Entries() const { return entries_; }
  std::vector<TDUDTableLockEntry>& Entries() { return entries_; }
  bool HasTable(int32_t tableKey) const;
  // Copies of the entries of the given types, for work that changes the list meanwhile.
  std::vector<TDUDTableLockEntry> OfTypes(std::initializer_list<int> lockTypes) const;

 private:
  std::vector<TDUDTableLockEntry> entries_;
};

}  // namespace dud
