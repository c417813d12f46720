/*
 * Hands out session slots as byte locks on the active-sessions file, one byte per slot. Open sizes
 * heldHere_ from the file's size to track which slots this object holds, and holdsAll_ marks when
 * it holds every slot. Each acquire and release brackets its byte locks with the whole-file lock.
 */
#include "engine/storage/locks/session_slots.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/storage/pages/page.h"
#include "engine/storage/tables/session_data.h"

namespace dud {

TDUDActiveSessionsFile::TDUDActiveSessionsFile(TDUDDiskPageManager& pages)
    : file_(pages, ptActiveSessionList) {}

int32_t TDUDActiveSessionsFile::Create(int32_t maxConnections) {
  return file_.Create(kSystemSessionID, maxConnections);
}

void TDUDActiveSessionsFile::Open(int32_t startPageNo) {
  file_.Open(kSystemSessionID, startPageNo);
  heldHere_.assign(static_cast<size_t>(file_.Size()), false);
  holdsAll_ = false;
}

void TDUDActiveSessionsFile::Close() {
  file_.Close();
  heldHere_.clear();
  holdsAll_ = false;
}

int32_t TDUDActiveSessionsFile::AcquireSessionSlot() {
  int32_t slot = -1;
  // When the file lock cannot be had no slot is tried, and the call raises 20094 just as when
  // every slot is taken.
  if (file_.LockFile()) {
    // Takes the lowest slot not held here whose byte lock succeeds.
    for (int32_t s = 0; s < MaxConnections() && slot < 0; ++s)
      if (!heldHere_[static_cast<size_t>(s)] && file_.LockByte(s)) slot = s;
    if (slot >= 0) heldHere_[static_cast<size_t>(slot)] = true;
    if (!file_.UnlockFile()) RaiseError(20093);
  }
  if (slot < 0) RaiseError(20094);
  return slot;
}

void TDUDActiveSessionsFile::ReleaseSessionSlot(int32_t slot) {
  // Giving a slot back needs no atomicity: without the file lock the byte is released all the same.
  const bool locked = file_.LockFile();
  const bool released = file_.UnlockByte(slot);
  // A slot is marked free here only when its byte was released.
  if (released) heldHere_[static_cast<size_t>(slot)] = false;
  const bool unlocked = !locked || file_.UnlockFile();
  // Errors are raised only after the file lock has been given back.
  if (!released) RaiseError(20095);
  if (!unlocked) RaiseError(20096);
}

bool TDUDActiveSessionsFile::AcquireAllSessionSlots() {
  if (!file_.LockFile()) return false;
  // All slots can be taken only when none is held here and no byte in the slot region is locked;
  // then each byte is locked in turn.
  bool free = std::none_of(heldHere_.begin(), heldHere_.end(), [](bool held) { return held; }) &&
              !file_.IsRegionLocked(0, MaxConnections());
  int32_t locked = 0;
  while (free && locked < MaxConnections()) {
    free = file_.LockByte(locked);
    if (free) ++locked;
  }
  // A failed byte lock undoes every byte taken so far, so the call ends holding all slots or none.
  if (!free)
    while (locked > 0) file_.UnlockByte(--locked);
  if (!file_.UnlockFile()) RaiseError(20240);
  holdsAll_ = free;
  return free;
}

void TDUDActiveSessionsFile::ReleaseAllSessionSlots() {
  const bool locked = file_.LockFile();
  bool released = true;
  // Every byte is unlocked even after one fails; released records whether all of them succeeded.
  for (int32_t s = 0; s < MaxConnections(); ++s) released = file_.UnlockByte(s) && released;
  if (released) holdsAll_ = false;
  const bool unlocked = !locked || file_.UnlockFile();
  if (!released || !unlocked) RaiseError(20241);
}

}  // namespace dud
