/*
 * Keeps the PFS and EAM map pages of a database file in memory, reads them through the store on
 * first use, and changes them as pages are allocated and freed. Every public change runs inside
 * Guarded, which snapshots the counts, writes the changed map pages at the end unless writes are
 * deferred, and on failure restores saved copies or drops the cache. A page's used bit changes
 * first in its PFS page, then RecomputeExtent derives the extent's EAM value from those bits.
 * Allocation scans EAM values for extents that are not full and PFS bits for a clear page, growing
 * the file when none is found.
 */
#include "engine/storage/pages/free_space_map.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/core/errors.h"
#include "engine/storage/pages/database_file_format.h"
#include "engine/storage/pages/page.h"

namespace dud {

// The sizes follow from the data size D. For example, D = 4056 and 8 pages per extent give 32448
// pages per PFS page, 16224 extents per EAM page and 129792 pages per EAM page.
TDUDFreeSpaceMap::TDUDFreeSpaceMap(TDUDMapPageStore& store, int32_t pageSize, int32_t dataSize,
                                   int32_t pagesPerExtent, int32_t totalPageCount, int32_t highestUsedPage)
    : store_(store),
      pageSize_(pageSize),
      pagesPerExtent_(pagesPerExtent),
      pagesPerPfs_(int64_t{dataSize} * 8),
      extentsPerEam_(int64_t{dataSize} * 4),
      pagesPerEam_(int64_t{dataSize} * 4 * pagesPerExtent),
      total_(totalPageCount),
      highest_(highestUsedPage) {}

void TDUDFreeSpaceMap::Reload(int32_t totalPageCount, int32_t highestUsedPage) {
  pages_.clear();
  changed_.clear();
  total_ = totalPageCount;
  highest_ = highestUsedPage;
}

bool TDUDFreeSpaceMap::IsMapPage(int64_t pageNo) const {
  // Page 0 is both the first PFS page and the place of the first EAM page.
  if (pageNo % pagesPerPfs_ == 0 || pageNo % pagesPerEam_ == 0) return true;
  // An EAM page whose place is a PFS page sits one page up, so page 1 is a map page.
  return pageNo > 0 && (pageNo - 1) % pagesPerPfs_ == 0 && (pageNo - 1) % pagesPerEam_ == 0;
}

void TDUDFreeSpaceMap::CheckOrdinaryPage(int32_t pageNo) const {
  // The number -1 gets its own error before the range check.
  if (pageNo == -1) RaiseError(10471, pageNo);
  if (pageNo < 0 || pageNo >= total_) RaiseError(30430, pageNo, total_);
  if (IsMapPage(pageNo)) RaiseError(30434, pageNo);
}

int64_t TDUDFreeSpaceMap::EamPageOfExtent(int64_t extent) const {
  int64_t pageNo = extent / extentsPerEam_ * pagesPerEam_;
  // Extent 0 maps to page 0, which is a PFS page, so its EAM page is 1.
  return IsPfsPage(pageNo) ? pageNo + 1 : pageNo;
}

std::vector<uint8_t>& TDUDFreeSpaceMap::MapPage(int64_t pageNo) {
  auto it = pages_.find(pageNo);
  if (it != pages_.end()) return it->second;
  // Each map page is read from the file once and then served from pages_. Entries of a std::map do
  // not move, so returned references stay valid across later inserts.
  std::vector<uint8_t> bytes(static_cast<size_t>(pageSize_));
  store_.ReadMapPage(static_cast<int32_t>(pageNo), bytes);
  uint16_t wanted = IsPfsPage(pageNo) ? ptPFS : ptEAM;
  // A page with the wrong signature or type raises before it is cached.
  if (std::memcmp(bytes.data(), "DUDP", 4) != 0 || LoadLE<uint16_t>(bytes.data() + page_header::kType) != wanted)
    RaiseError(10466, "page " + std::to_string(pageNo) + " is not the " + PageTypeName(wanted) + " it must be");
  return pages_.emplace(pageNo, std::move(bytes)).first->second;
}

std::array<int64_t, 2> TDUDFreeSpaceMap::MapPagesOf(int32_t pageNo) const {
  return {pageNo / pagesPerPfs_ * pagesPerPfs_, EamPageOfExtent(pageNo / pagesPerExtent_)};
}

std::vector<uint8_t>& TDUDFreeSpaceMap::NewMapPage(int64_t pageNo, uint8_t type) {
  // The page is saved before it is overwritten, so a failed deferred operation can put it back.
  Save(pageNo);
  std::vector<uint8_t>& bytes = pages_[pageNo];
  bytes.assign(static_cast<size_t>(pageSize_), 0);
  std::memcpy(bytes.data(), "DUDP", 4);
  StoreLE<uint16_t>(bytes.data() + page_header::kType, type);
  StoreLE<int32_t>(bytes.data() + page_header::kOwnerValue, -1);
  StoreLE<int32_t>(bytes.data() + page_header::kTableID, -1);
  StoreLE<int32_t>(bytes.data() + page_header::kOwnerValue2, -1);
  // This sets the first data bits. For a PFS page that is its own used bit. For an EAM page it
  // sets extent 0 of that map to 1, not full.
  bytes[kHeaderSize] = 1;
  changed_.insert(pageNo);
  return bytes;
}

bool TDUDFreeSpaceMap::IsPageUsed(int32_t pageNo) {
  int64_t k = pageNo % pagesPerPfs_;
  // For example, with 32448 pages per PFS page, page 40000 has k = 7552, which is bit 0 of data
  // byte 944. Reading a bit can still load the map page from the file.
  return (MapData(pageNo - k)[k / 8] >> (k % 8)) & 1;
}

void TDUDFreeSpaceMap::SetUsedBit(int64_t pageNo, bool used) {
  int64_t pfs = pageNo / pagesPerPfs_ * pagesPerPfs_;
  int64_t k = pageNo - pfs;
  // The page is saved before its first change in this operation.
  Save(pfs);
  uint8_t& byte = MapData(pfs)[k / 8];
  auto mask = static_cast<uint8_t>(1u << (k % 8));
  byte = used ? byte | mask : byte & ~mask;
  changed_.insert(pfs);
}

uint8_t TDUDFreeSpaceMap::ExtentValue(int64_t extent) {
  int64_t x = extent % extentsPerEam_;
  // The extent's value sits in bits 2(x mod 4) and 2(x mod 4)+1 of data byte x/4.
  return (MapData(EamPageOfExtent(extent))[x / 4] >> (2 * (x % 4))) & 3;
}

void TDUDFreeSpaceMap::RecomputeExtent(int64_t extent) {
  // Pages past the end of the file are not in use.
  int64_t end = (extent + 1) * pagesPerExtent_;
  // An extent that runs past the end of the file starts as not full, so the loop is skipped.
  bool full = end <= total_;
  for (int64_t n = extent * pagesPerExtent_; full && n < end; ++n) {
    int64_t k = n % pagesPerPfs_;
    full = (MapData(n - k)[k / 8] >> (k % 8)) & 1;
  }
  int64_t eam = EamPageOfExtent(extent);
  int64_t x = extent % extentsPerEam_;
  Save(eam);
  uint8_t& byte = MapData(eam)[x / 4];
  int shift = static_cast<int>(2 * (x % 4));
  // Only 3 or 1 is ever written. For example, x = 5 uses byte 1 with shift 2.
  byte = static_cast<uint8_t>((byte & ~(3 << shift)) | ((full ? 3 : 1) << shift));
  changed_.insert(eam);
}

int64_t TDUDFreeSpaceMap::FirstClearBit(int64_t pfsPageNo) {
  const uint8_t* data = MapData(pfsPageNo);
  for (int64_t i = 0; i < pagesPerPfs_ / 8; ++i)
    if (data[i] != 255) return pfsPageNo + i * 8 + std::countr_one(data[i]);
  return -1;
}

int64_t TDUDFreeSpaceMap::FindFreePageInEam(int64_t eamIndex) {
  int64_t firstExtent = eamIndex * extentsPerEam_;
  int64_t extentsInFile = (int64_t{total_} + pagesPerExtent_ - 1) / pagesPerExtent_;
  int64_t endExtent = std::min(firstExtent + extentsPerEam_, extentsInFile);
  const uint8_t* data = MapData(EamPageOfExtent(firstExtent));
  for (int64_t x = firstExtent; x < endExtent; ++x) {
    int64_t local = x - firstExtent;
    // When a whole byte is 255, the extent and the three after it are all full and are skipped
    // together.
    if (local % 4 == 0 && data[local / 4] == 255) {  // four full extents
      x += 3;
      continue;
    }
    // Bit 1 is set only for value 3, the full value. Value 0, never described, falls through to
    // the scan.
    if ((data[local / 4] >> (2 * (local % 4))) & 2) continue;  // full
    int64_t lastPage = std::min((x + 1) * pagesPerExtent_, int64_t{total_}) - 1;
    for (int64_t pfs = x * pagesPerExtent_ / pagesPerPfs_; pfs <= lastPage / pagesPerPfs_; ++pfs) {
      // This searches the whole PFS page, so it may return a free page outside extent x. Any clear
      // bit below total_ is still a free page.
      int64_t found = FirstClearBit(pfs * pagesPerPfs_);
      if (found >= 0 && found < total_) return found;
    }
  }
  return -1;
}

int64_t TDUDFreeSpaceMap::FindFreePage() {
  // This needs total_ > 0, which Allocate checks. For example, 100 pages give one EAM map.
  int64_t eamCount = (int64_t{total_} - 1) / pagesPerEam_ + 1;
  // The last map first: that is where the file last grew.
  int64_t found = FindFreePageInEam(eamCount - 1);
  for (int64_t m = 0; found < 0 && m < eamCount - 1; ++m) found = FindFreePageInEam(m);
  return found;
}

int64_t TDUDFreeSpaceMap::GrowthStep() const {
  // For example, 1000 pages with 8 per extent give a step of 100. A 20-page file still grows by 8.
  return std::max<int64_t>(total_ / 10, pagesPerExtent_);
}

void TDUDFreeSpaceMap::Grow(int64_t candidate) {
  int64_t oldTotal = total_;
  // An empty file becomes 6 pages. The new total always covers the candidate, and it moves up
  // until the last page is not a map page.
  int64_t newTotal = oldTotal == 0 ? 6 : oldTotal + GrowthStep();
  newTotal = std::max(newTotal, candidate + 1);
  while (IsMapPage(newTotal - 1)) ++newTotal;
  // The error is raised before the store or the counts change.
  if (newTotal > INT32_MAX) RaiseError(30431, candidate, total_);
  store_.SetPageCount(static_cast<int32_t>(newTotal));
  total_ = static_cast<int32_t>(newTotal);
  std::vector<int64_t> created;
  // The loop starts at the first PFS boundary at or after the old end. For example, an old total
  // of 100 starts at 32448.
  for (int64_t pfs = (oldTotal + pagesPerPfs_ - 1) / pagesPerPfs_ * pagesPerPfs_; pfs < newTotal; pfs += pagesPerPfs_) {
    NewMapPage(pfs, ptPFS);
    created.push_back(pfs);
  }
  for (int64_t m = oldTotal / pagesPerEam_; EamPageOfExtent(m * extentsPerEam_) < newTotal; ++m) {
    int64_t eam = EamPageOfExtent(m * extentsPerEam_);
    if (eam < oldTotal) continue;  // moved up past an old PFS page: exists already
    NewMapPage(eam, ptEAM);
    created.push_back(eam);
  }
  // Used bits are set only after every new map page exists, because marking an EAM page needs its
  // PFS page, and RecomputeExtent needs the EAM page.
  for (int64_t pageNo : created) {
    SetUsedBit(pageNo, true);
    RecomputeExtent(pageNo / pagesPerExtent_);
  }
}

int32_t TDUDFreeSpaceMap::Allocate() {
  return Guarded([&] {
    // An empty file has no map to search.
    int64_t pageNo = total_ > 0 ? FindFreePage() : -1;
    if (pageNo < 0) {
      // The page after the highest used one is tried next, skipping map pages, and the file grows
      // when it lies past the end.
      pageNo = int64_t{highest_} + 1;
      while (IsMapPage(pageNo)) ++pageNo;
      if (pageNo >= total_) Grow(pageNo);
    }
    // A page the maps already show as used is never handed out twice; this raises instead.
    if (IsPageUsed(static_cast<int32_t>(pageNo))) RaiseError(30425, pageNo);
    SetUsedBit(pageNo, true);
    RecomputeExtent(pageNo / pagesPerExtent_);
    highest_ = std::max(highest_, static_cast<int32_t>(pageNo));
    return static_cast<int32_t>(pageNo);
  });
}

int32_t TDUDFreeSpaceMap::RecomputeHighestUsed() {
  if (total_ == 0) return -1;
  for (int64_t pfs = (int64_t{total_} - 1) / pagesPerPfs_ * pagesPerPfs_; pfs >= 0; pfs -= pagesPerPfs_) {
    const uint8_t* data = MapData(pfs);
    int64_t k = std::min(pagesPerPfs_, int64_t{total_} - pfs) - 1;
    for (; k >= 0; --k) {
      // A zero byte means eight free pages, skipped at once. Map pages are passed over, so the
      // result is the highest used ordinary page or -1.
      if (k % 8 == 7 && data[k / 8] == 0) {  // eight free pages
        k -= 7;
        continue;
      }
      if (((data[k / 8] >> (k % 8)) & 1) && !IsMapPage(pfs + k)) return static_cast<int32_t>(pfs + k);
    }
  }
  return -1;
}

void TDUDFreeSpaceMap::CutTo(int64_t newTotal) {
  // Map pages at the very end describe no page of the file: they go too, so that the last page
  // of a file is never a map page (growth keeps the same rule).
  while (newTotal > 0 && IsMapPage(newTotal - 1)) --newTotal;
  // A cut map page can still have its bit in a PFS page that stays (an EAM page right after one).
  for (int64_t n = newTotal; n < total_; ++n)
    if (IsMapPage(n) && n / pagesPerPfs_ * pagesPerPfs_ < newTotal) SetUsedBit(n, false);
  // Pages about to be dropped are saved first, so a deferred rollback can bring them back.
  for (auto it = pages_.lower_bound(newTotal); it != pages_.end(); ++it) Save(it->first);
  std::erase_if(pages_, [&](const auto& entry) { return entry.first >= newTotal; });
  std::erase_if(changed_, [&](int64_t pageNo) { return pageNo >= newTotal; });
  store_.SetPageCount(static_cast<int32_t>(newTotal));
  total_ = static_cast<int32_t>(newTotal);
}

void TDUDFreeSpaceMap::Free(int32_t pageNo) {
  // A bad number raises here, outside Guarded, so no state is touched.
  CheckOrdinaryPage(pageNo);
  Guarded([&] {
    store_.MarkPageFree(pageNo);
    // Freeing a page that is already free raises.
    if (!IsPageUsed(pageNo)) RaiseError(30427, pageNo);
    SetUsedBit(pageNo, false);
    RecomputeExtent(pageNo / pagesPerExtent_);
    if (pageNo == highest_) highest_ = RecomputeHighestUsed();
    int64_t step = GrowthStep();
    int64_t freeTail = int64_t{total_} - 1 - highest_;
    // For example, 1000 pages with highest 700 and step 100 give a free tail of 299, so 200 pages
    // are cut, leaving 800.
    if (freeTail >= step) CutTo(total_ - freeTail / step * step);
    return 0;
  });
}

void TDUDFreeSpaceMap::TruncateFreeTail() {
  Guarded([&] {
    // CutTo may cut further, past map pages left at the new end.
    if (total_ - 1 - highest_ > 0) CutTo(int64_t{highest_} + 1);
    return 0;
  });
}

void TDUDFreeSpaceMap::ReleaseUncommitted(std::span<const int32_t> pages) {
  Guarded([&] {
    for (int32_t pageNo : pages) {
      if (pageNo < 0 || pageNo >= total_ || IsMapPage(pageNo) || !IsPageUsed(pageNo)) continue;
      SetUsedBit(pageNo, false);
      RecomputeExtent(pageNo / pagesPerExtent_);
    }
    // The highest used page is recomputed once, after all pages are released.
    highest_ = RecomputeHighestUsed();
    return 0;
  });
}

void TDUDFreeSpaceMap::WriteChanges() {
  // A page leaves the set once written, so a failed write leaves the rest to write.
  for (auto it = changed_.begin(); it != changed_.end(); it = changed_.erase(it)) {
    std::vector<uint8_t>& bytes = pages_.at(*it);
    // Each write advances the page's change stamp.
    StoreLE(bytes.data() + page_header::kStamp, NextChangeStamp(LoadLE<int32_t>(bytes.data() + page_header::kStamp)));
    store_.WriteMapPage(static_cast<int32_t>(*it), bytes);
  }
}

void TDUDFreeSpaceMap::Save(int64_t pageNo) {
  // Without deferral the file still holds the state before the operation, so nothing needs saving.
  if (!deferWrites_) return;
  for (size_t i = 0; i < savedCount_; ++i)
    if (saved_[i].pageNo == pageNo) return;
  // Entries past savedCount_ are reused, which keeps their buffers.
  if (savedCount_ == saved_.size()) saved_.emplace_back();
  SavedPage& saved = saved_[savedCount_++];
  saved.pageNo = pageNo;
  auto it = pages_.find(pageNo);
  saved.held = it != pages_.end();
  saved.changed = changed_.count(pageNo) > 0;
  if (saved.held) saved.bytes.assign(it->second.begin(), it->second.end());
}

void TDUDFreeSpaceMap::RestoreSaved() {
  // Latest first, though each page is saved once per operation.
  for (size_t i = savedCount_; i-- > 0;) {
    SavedPage& saved = saved_[i];
    // A swap is enough here, because the saved copy is not needed again.
    if (saved.held)
      pages_[saved.pageNo].swap(saved.bytes);
    else
      pages_.erase(saved.pageNo);
    if (saved.changed)
      changed_.insert(saved.pageNo);
    else
      changed_.erase(saved.pageNo);
  }
  savedCount_ = 0;
}

template <class Operation>
int32_t TDUDFreeSpaceMap::Guarded(Operation operation) {
  const int32_t total = total_;
  const int32_t highest = highest_;
  // Saves left over from an earlier operation are discarded.
  savedCount_ = 0;
  try {
    int32_t result = operation();
    if (!deferWrites_) WriteChanges();
    savedCount_ = 0;
    return result;
  } catch (...) {
    if (deferWrites_) {
      // Earlier operations' changes exist only here: back to the state this one found.
      RestoreSaved();
    } else {
      // The maps in memory may hold half an operation; read them again from the file next time.
      pages_.clear();
      changed_.clear();
    }
    total_ = total;
    highest_ = highest;
    throw;
  }
}

}  // namespace dud
