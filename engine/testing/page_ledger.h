// A test database's ordinary pages in use, each filled with one byte value: changes made through
// it keep it up to date, and LedgerDifference compares a file with it, maps included.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "engine/storage/pages/disk_page_manager.h"
#include "engine/testing/disk_test_support.h"

namespace dud::testing {

using PageLedger = std::map<int32_t, uint8_t>;

inline void FillLedgerPage(TDUDPage& page, uint8_t value) {
  std::memset(page.Data(), value, static_cast<size_t>(page.DataSize()));
  page.Dirty = true;
}

inline int32_t AddLedgerPage(TDUDPageManager& manager, int32_t session, PageLedger& ledger, uint8_t value) {
  TDUDPage& page = manager.AllocatePage(session, ptTableRecord);
  FillLedgerPage(page, value);
  const int32_t pageNo = page.PageNo();
  manager.ReleasePage(page);
  ledger[pageNo] = value;
  return pageNo;
}

inline void SetLedgerPage(TDUDPageManager& manager, int32_t session, PageLedger& ledger, int32_t pageNo,
                          uint8_t value) {
  TDUDPage& page = manager.GetPage(session, pageNo, ptTableRecord);
  FillLedgerPage(page, value);
  manager.ReleasePage(page);
  ledger[pageNo] = value;
}

inline void FreeLedgerPage(TDUDPageManager& manager, int32_t session, PageLedger& ledger, int32_t pageNo) {
  manager.FreePage(session, pageNo);
  ledger.erase(pageNo);
}

// Nothing when the open file holds exactly the ledger's pages, each filled with its byte, and its
// maps mark exactly those in use; else the first difference.
inline std::string LedgerDifference(TDUDDiskPageManager& manager, int32_t session, const PageLedger& ledger) {
  std::set<int32_t> used;
  for (const auto& [pageNo, value] : ledger) {
    used.insert(pageNo);
    if (pageNo >= manager.GetTotalPageCount())
      return "page " + std::to_string(pageNo) + " is outside the file";
    TDUDPage& page = manager.GetPage(session, pageNo, ptTableRecord);
    bool same = true;
    for (int i = 0; i < page.DataSize() && same; ++i) same = page.Data()[i] == value;
    manager.ReleasePage(page);
    if (!same) return "page " + std::to_string(pageNo) + " does not hold " + std::to_string(value);
  }
  return IntegrityProblem(manager, used);
}

}  // namespace dud::testing
