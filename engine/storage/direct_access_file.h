// A direct-access internal file: the chain and header layout of a transacted internal file, with
// a size fixed when it is created (all pages allocated at once, for the system session, never
// encrypted). Its bytes serve as byte locks between processes; in a single-user database nothing
// reads or locks them, so this object creates, opens and deletes the chain and knows its size and
// pages.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/page_manager.h"

namespace dud {

class TDUDDirectAccessFile {
 public:
  TDUDDirectAccessFile(TDUDPageManager& pages, uint8_t pageType) : pages_(pages), pageType_(pageType) {}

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

 private:
  TDUDPageManager& pages_;
  uint8_t pageType_;
  int32_t start_ = -1;
  int32_t size_ = 0;
  std::vector<int32_t> chain_;
};

}  // namespace dud
