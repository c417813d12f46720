// A direct-access internal file: the chain and header layout of a transacted internal file, with
// a size fixed when it is created (all pages allocated at once, for the system session, never
// encrypted). Its bytes are read and written straight in the database file, so every process sees
// a change at once, and they serve as byte locks between processes. Byte position p lives in
// chain page (p + 10) div D at data offset (p + 10) mod D, D being the page's data size. The
// whole file has one more lock, on its first page's first byte (a page-header byte no position
// maps to).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/storage/pages/disk_page_manager.h"

namespace dud {

class TDUDDirectAccessFile {
 public:
  TDUDDirectAccessFile(TDUDDiskPageManager& pages, uint8_t pageType) : pages_(pages), pageType_(pageType) {}

  // A file of `size` bytes; raises 20157 when this object already has a file open.
  int32_t Create(int32_t sessionID, int32_t size);
  // Reads the chain's page numbers and the size; raises 20155 for a page of another type.
  void Open(int32_t sessionID, int32_t startPageNo);
  void Close();
  bool IsOpen() const { return start_ >= 0; }
  int32_t StartPageNo() const { return start_; }
  // Raises 20156 when the file is not open.
  int32_t Size() const;
  const std::vector<int32_t>& Pages() const { return chain_; }
  void Delete(int32_t sessionID);

  // Positions past the end raise 20159 (reading) and 20158 (writing).
  void DirectReadBuffer(int32_t position, std::span<uint8_t> bytes);
  void DirectWriteBuffer(int32_t position, std::span<const uint8_t> bytes);

  // The file lock, within the page manager's retry budget, or tried once.
  bool LockFile();
  bool TryLockFileOnce();
  // False when the operating system refused to release the lock.
  bool UnlockFile();
  // Byte locks, each tried once; another process's lock makes the lock fail.
  bool LockByte(int32_t position);
  bool UnlockByte(int32_t position);
  // Whether another process holds a lock on the byte, or on any of `length` bytes from `position`.
  bool IsByteLocked(int32_t position);
  bool IsRegionLocked(int32_t position, int32_t length);

 private:
  struct Place {
    int32_t pageNo;
    int32_t offset;  // inside the page
  };
  // Raises 20159 unless the bytes lie inside the file.
  void RequireInside(int32_t position, int32_t count) const;
  Place PlaceOf(int32_t position) const;
  void RequireOpen(const char* operation) const;

  TDUDDiskPageManager& pages_;
  uint8_t pageType_;
  int32_t start_ = -1;
  int32_t size_ = 0;
  std::vector<int32_t> chain_;
};

}  // namespace dud
