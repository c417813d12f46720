// A page store for tests: headed pages kept in a map, with counts of reads and writes and pages that
// can be made unreadable.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine/storage/pages/page_manager.h"

namespace dud::testing {

// A store of headed pages in a map, counting reads and writes, with pages that can be made
// unreadable.
class MapPageStore : public TDUDPageManager {
 public:
  explicit MapPageStore(int32_t pageSize = 256) : TDUDPageManager(pageSize, page_header::kSize) {}
  int32_t GetTotalPageCount() override { return nextPageNo; }
  void AllocatePageNo(TDUDPage& page) override {
    int32_t pageNo = freeNumbers.empty() ? nextPageNo++ : freeNumbers.back();
    if (!freeNumbers.empty()) freeNumbers.pop_back();
    page.SetPageNo(pageNo);
    page.InitHeader();
    stored[pageNo] = std::vector<uint8_t>(page.Buffer(), page.Buffer() + PageSize());
  }
  void FreePageNo(int32_t pageNo) override {
    stored.erase(pageNo);
    freeNumbers.push_back(pageNo);
  }
  bool ReadPage(TDUDPage& page) override {
    ++reads;
    page.EnsureBuffer();
    auto it = stored.find(page.PageNo());
    if (it == stored.end() || unreadable.count(page.PageNo())) return false;
    std::memcpy(page.Buffer(), it->second.data(), static_cast<size_t>(PageSize()));
    return true;
  }
  void WritePage(TDUDPage& page) override {
    ++writes;
    stored[page.PageNo()] = std::vector<uint8_t>(page.Buffer(), page.Buffer() + PageSize());
  }

  std::map<int32_t, std::vector<uint8_t>> stored;
  std::vector<int32_t> freeNumbers;
  std::set<int32_t> unreadable;
  int32_t nextPageNo = 0;
  int reads = 0;
  int writes = 0;
};

}  // namespace dud::testing
