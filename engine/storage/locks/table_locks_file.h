// The locks file of a disk table: a direct-access file of page type 7 with 12 bytes per
// connection the database allowed when the table was created (C = size div 12). Positions:
//   t * C + s       locked while session s holds a table lock of type t (0 to 4);
//   5 * C + s       locked while session s holds a record lock on the table;
//   6 * C + 6 * s   the RecordID (page number, 32-bit; record number, 16-bit; little-endian) of the
//                   record session s locked last; written when locking, never cleared.
// Only the locks of the lock bytes matter, not their contents. The file lock serialises every
// test-and-lock of the bytes between processes; an exclusive holder keeps it.
//
// Lock tests see only other processes' locks; the lock manager answers for this process.
#pragma once

#include <cstdint>

#include "engine/storage/pages/direct_access_file.h"
#include "engine/storage/records/record_id.h"

namespace dud {

class TDUDTableLocksFile {
 public:
  static constexpr int32_t kBytesPerConnection = 12;
  static constexpr int kRecordLockType = 5;

  explicit TDUDTableLocksFile(TDUDDiskPageManager& pages);

  // A file for `maxConnections` sessions, made by the system session.
  int32_t Create(int32_t maxConnections);
  void Open(int32_t startPageNo);
  void Close();
  void Delete();
  bool IsOpen() const { return file_.IsOpen(); }
  // The table's key in the lock lists.
  int32_t StartPageNo() const { return file_.StartPageNo(); }
  int32_t MaxConnections() const { return file_.Size() / kBytesPerConnection; }

  // Tried once.
  bool TryLockFile() { return file_.TryLockFileOnce(); }
  bool UnlockFile() { return file_.UnlockFile(); }

  // A session id not below C raises 20200 (the database allows more connections than there
  // were when the table was created).
  bool LockTableByte(int32_t sessionID, int type);
  bool UnlockTableByte(int32_t sessionID, int type);
  bool IsTableByteLocked(int32_t sessionID, int type);
  // Whether a session other than `sessionID` (in another process) holds a lock of the type.
  bool OtherSessionHolds(int32_t sessionID, int type);

  // Locks the session's record byte and writes the record's id beside it.
  bool LockRecordByte(int32_t sessionID, RecordID id);
  bool UnlockRecordByte(int32_t sessionID);
  // Whether another session (in another process) holds its record byte with this record's id.
  bool OtherSessionLocksRecord(int32_t sessionID, RecordID id);

 private:
  int32_t ByteOf(int32_t sessionID, int type) const;
  int32_t RecordIDPosition(int32_t sessionID) const;
  RecordID StoredRecordID(int32_t sessionID);

  TDUDDirectAccessFile file_;
};

}  // namespace dud
