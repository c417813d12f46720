// A transacted internal file: a byte stream kept in a chain of pages of one type, read and written
// through the page manager's sessions (so its changes stay private to a session until applied).
// The next page of the chain is the page-header field at offset 10 (-1 on the last page). The first
// page's data area begins with a 10-byte header: header size (1, 10), stored size (4), uncompressed
// size (4), compression algorithm (1); the stored bytes follow it and continue at offset 0 of every
// next page's data area.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/pages/page_manager.h"

namespace dud {

// The page numbers of the chain that starts at `startPageNo`, each page shown to `visit` while
// pinned (the next-page field is read after the visit). A chain that loops or runs longer than the
// file raises 10157.
std::vector<int32_t> WalkPageChain(TDUDPageManager& pages, int32_t sessionID, int32_t startPageNo,
                                   uint8_t expectedType, const std::function<void(TDUDPage&)>& visit = {});

class TDUDTransactedFile {
 public:
  static constexpr int32_t kHeaderSize = 10;

  TDUDTransactedFile(TDUDPageManager& pages, uint8_t pageType) : pages_(pages), pageType_(pageType) {}

  // A new, empty one-page file; raises 30383 when this object already has a file open.
  int32_t Create(int32_t sessionID);
  void Open(int32_t startPageNo) { start_ = startPageNo; }
  void Close() { start_ = -1; }
  bool IsOpen() const { return start_ >= 0; }
  int32_t StartPageNo() const { return start_; }

  // The whole content, decompressed (20189 when that fails).
  std::vector<uint8_t> Read(int32_t sessionID);
  // Replaces the content, compressed with the algorithm and level when the algorithm is not 0
  // (20187 when that fails). The chain grows by newly allocated pages and gives back pages it no
  // longer needs.
  void Write(int32_t sessionID, std::span<const uint8_t> content, uint8_t algorithm = 0, int level = 0);
  // Frees every page of the chain.
  void Delete(int32_t sessionID);

 private:
  void RequireOpen(const char* operation) const;
  std::vector<int32_t> Chain(int32_t sessionID);

  TDUDPageManager& pages_;
  uint8_t pageType_;
  int32_t start_ = -1;
  // The last compressed form read and what it decompressed to: a file read again unchanged (a
  // table's definitions, read at every open of the table) is not decompressed again.
  struct Decompressed {
    uint8_t algorithm = 0;
    std::vector<uint8_t> stored;
    std::vector<uint8_t> content;
  };
  Decompressed last_;
};

}  // namespace dud
