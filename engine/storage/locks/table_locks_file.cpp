/*
 * Maps each session's table and record locks on one table to single bytes of the table's locks
 * file, so other processes see them as byte locks. ByteOf turns a session and type into a
 * position, and the lock methods act on that one byte. A record lock also writes the record's id
 * beside the lock bytes. The Other… tests scan every other session's bytes.
 */
#include "engine/storage/locks/table_locks_file.h"

#include <array>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/pages/page.h"
#include "engine/storage/tables/session_data.h"

namespace dud {

TDUDTableLocksFile::TDUDTableLocksFile(TDUDDiskPageManager& pages) : file_(pages, ptTableLocks) {}

int32_t TDUDTableLocksFile::Create(int32_t maxConnections) {
  return file_.Create(kSystemSessionID, kBytesPerConnection * maxConnections);
}

void TDUDTableLocksFile::Open(int32_t startPageNo) {
  file_.Open(kSystemSessionID, startPageNo);
}

void TDUDTableLocksFile::Close() {
  file_.Close();
}

void TDUDTableLocksFile::Delete() {
  file_.Delete(kSystemSessionID);
}

// Bytes are grouped by type, then by session: with C = 10, session 3's type-4 byte is 43.
int32_t TDUDTableLocksFile::ByteOf(int32_t sessionID, int type) const {
  const int32_t connections = MaxConnections();
  if (sessionID < 0 || sessionID >= connections) RaiseError(20200);
  return type * connections + sessionID;
}

// Ids follow the six blocks of lock bytes (types 0 to 5); with C = 10, session 3's id takes bytes
// 78 to 83.
int32_t TDUDTableLocksFile::RecordIDPosition(int32_t sessionID) const {
  return (kRecordLockType + 1) * MaxConnections() + kRecordIDSize * sessionID;
}

bool TDUDTableLocksFile::LockTableByte(int32_t sessionID, int type) {
  return file_.LockByte(ByteOf(sessionID, type));
}

bool TDUDTableLocksFile::UnlockTableByte(int32_t sessionID, int type) {
  return file_.UnlockByte(ByteOf(sessionID, type));
}

bool TDUDTableLocksFile::IsTableByteLocked(int32_t sessionID, int type) {
  return file_.IsByteLocked(ByteOf(sessionID, type));
}

bool TDUDTableLocksFile::OtherSessionHolds(int32_t sessionID, int type) {
  // The bytes of the type before and after the session's own.
  const int32_t own = ByteOf(sessionID, type);
  // Two ranges skip the own byte: C = 10, session 3, type 1 gives bytes 10 to 12 and 14 to 19.
  // Session 0 or C-1 leaves one range empty.
  const int32_t first = type * MaxConnections();
  return file_.IsRegionLocked(first, own - first) ||
         file_.IsRegionLocked(own + 1, first + MaxConnections() - own - 1);
}

bool TDUDTableLocksFile::LockRecordByte(int32_t sessionID, RecordID id) {
  // The id is written only after the byte is held, so a failed lock leaves the stored id
  // unchanged.
  if (!file_.LockByte(ByteOf(sessionID, kRecordLockType))) return false;
  std::array<uint8_t, kRecordIDSize> bytes;
  StoreLE<int32_t>(bytes.data(), id.PageNo);
  StoreLE<uint16_t>(bytes.data() + 4, id.RecordNo);
  file_.DirectWriteBuffer(RecordIDPosition(sessionID), bytes);
  return true;
}

bool TDUDTableLocksFile::UnlockRecordByte(int32_t sessionID) {
  return file_.UnlockByte(ByteOf(sessionID, kRecordLockType));
}

RecordID TDUDTableLocksFile::StoredRecordID(int32_t sessionID) {
  std::array<uint8_t, kRecordIDSize> bytes;
  file_.DirectReadBuffer(RecordIDPosition(sessionID), bytes);
  return {LoadLE<int32_t>(bytes.data()), LoadLE<uint16_t>(bytes.data() + 4)};
}

bool TDUDTableLocksFile::OtherSessionLocksRecord(int32_t sessionID, RecordID id) {
  // Ids are never cleared, so the byte test comes first and a stale id of an unlocked session is
  // never read.
  for (int32_t other = 0; other < MaxConnections(); ++other)
    if (other != sessionID && file_.IsByteLocked(ByteOf(other, kRecordLockType)) &&
        StoredRecordID(other) == id)
      return true;
  return false;
}

}  // namespace dud
