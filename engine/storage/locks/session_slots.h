// The active-sessions file: one byte per connection the database allows (C bytes, a direct-access
// file of page type 5). Byte s belongs to session slot s, which is in use while some process holds
// the byte's lock; the bytes' contents are not used. Every examination and change of the slots
// happens under the file's file lock, so two processes never pick the same free slot.
//
// A process's own byte locks are invisible to its lock tests (they belong to its one opening of
// the database file), so the slots this process holds are also remembered here.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/pages/direct_access_file.h"

namespace dud {

class TDUDActiveSessionsFile {
 public:
  explicit TDUDActiveSessionsFile(TDUDDiskPageManager& pages);

  // A file for `maxConnections` slots, made by the system session.
  int32_t Create(int32_t maxConnections);
  void Open(int32_t startPageNo);
  void Close();
  int32_t MaxConnections() const { return file_.Size(); }

  // The first free slot, now held by this process: 20094 when none is free (or the sessions file
  // stays locked), 20093 when its file lock cannot be released.
  int32_t AcquireSessionSlot();
  // 20095 when the slot's byte cannot be released, 20096 when the file lock cannot.
  void ReleaseSessionSlot(int32_t slot);
  // Locks every slot when nobody (in any process) holds one, otherwise none; 20240 when the file
  // lock cannot be released.
  bool AcquireAllSessionSlots();
  // 20241 when a byte or the file lock cannot be released.
  void ReleaseAllSessionSlots();
  bool HoldsAllSessionSlots() const { return holdsAll_; }

 private:
  TDUDDirectAccessFile file_;
  std::vector<bool> heldHere_;
  bool holdsAll_ = false;
};

}  // namespace dud
