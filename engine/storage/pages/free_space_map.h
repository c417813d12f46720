// The free-space maps of a database file, which say which pages are in use. With D the data size of
// a page (page size - 40, less the seal in the sealed format) and E the pages per extent:
// - PFS pages hold one bit per page, D * 8 pages per map page. The PFS page of page n is
//   (n div 8D) * 8D; the bit for n is bit (k mod 8) of data byte (k div 8), k = n mod 8D; set = used.
// - EAM pages hold two bits per extent of E pages, 4D extents per map page. The m-th EAM page is
//   page m * 4D * E, one page up when that is a PFS page. Extent x is bits 2(x mod 4) and
//   2(x mod 4) + 1 of data byte (x mod 4D) div 4 of its map page: 3 when every page of the extent
//   is in use, 1 otherwise (0 for extents never described).
// Every map page is in use. Map pages are read and written straight to the
// file through the store, never through the session cache; the map keeps the ones it has read
// (the caller drops them when another process may have changed them). A file that other processes
// may write gets every changed map page at the end of the operation that changed it; a file only
// this process writes may keep the changes until WriteChanges, so that a transaction allocating
// many pages writes each map page once.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

namespace dud {

// What the map needs of the database file.
class TDUDMapPageStore {
 public:
  virtual ~TDUDMapPageStore() = default;
  // Whole pages, header included.
  virtual void ReadMapPage(int32_t pageNo, std::span<uint8_t> page) = 0;
  virtual void WriteMapPage(int32_t pageNo, std::span<const uint8_t> page) = 0;
  // Marks a freed page's copy in the file (its change stamp becomes the unknown stamp).
  virtual void MarkPageFree(int32_t pageNo) = 0;
  // Grows or cuts the file to the page count.
  virtual void SetPageCount(int32_t totalPageCount) = 0;
};

class TDUDFreeSpaceMap {
 public:
  TDUDFreeSpaceMap(TDUDMapPageStore& store, int32_t pageSize, int32_t dataSize, int32_t pagesPerExtent,
                   int32_t totalPageCount, int32_t highestUsedPage);

  int32_t TotalPageCount() const { return total_; }
  int32_t HighestUsedPage() const { return highest_; }

  bool IsMapPage(int64_t pageNo) const;
  bool IsPfsPage(int64_t pageNo) const { return pageNo % pagesPerPfs_ == 0; }
  // Raises unless the number names an ordinary page inside the file.
  void CheckOrdinaryPage(int32_t pageNo) const;

  // A free page made used: the first free one the maps show, or a new one past the highest used
  // page after growing the file by 10% (at least one extent; 6 pages for an empty file).
  int32_t Allocate();
  // Makes a used ordinary page free; the highest used page is recomputed and the file is cut by
  // whole growth steps once at least one growth step at its end is free.
  void Free(int32_t pageNo);
  // Cuts every free page after the highest used one.
  void TruncateFreeTail();
  // Frees pages whose allocation never committed, after a rollback. Pages already free, map pages
  // and numbers outside the file are passed over, so doing it again changes nothing.
  void ReleaseUncommitted(std::span<const int32_t> pages);

  bool IsPageUsed(int32_t pageNo);
  // The two-bit value of extent x in its EAM page.
  uint8_t ExtentValue(int64_t extent);
  int32_t PagesPerExtent() const { return pagesPerExtent_; }

  // Forgets the map pages read so far (another process may have changed them) and takes the
  // header's counts anew. Changes not yet written are dropped with them.
  void Reload(int32_t totalPageCount, int32_t highestUsedPage);

  // Whether changed map pages wait for WriteChanges rather than being written by each operation.
  void SetDeferWrites(bool defer) { deferWrites_ = defer; }
  // The map pages changed and not yet written, and the ones that describe a page (its PFS page and
  // its extent's EAM page), so that a caller can journal them ahead.
  const std::set<int64_t>& ChangedPages() const { return changed_; }
  std::array<int64_t, 2> MapPagesOf(int32_t pageNo) const;
  // Writes every changed map page.
  void WriteChanges();

 private:
  std::vector<uint8_t>& MapPage(int64_t pageNo);
  std::vector<uint8_t>& NewMapPage(int64_t pageNo, uint8_t type);
  uint8_t* MapData(int64_t pageNo) { return MapPage(pageNo).data() + kHeaderSize; }
  int64_t EamPageOfExtent(int64_t extent) const;
  void SetUsedBit(int64_t pageNo, bool used);
  void RecomputeExtent(int64_t extent);
  int64_t FindFreePage();
  int64_t FindFreePageInEam(int64_t eamIndex);
  int64_t FirstClearBit(int64_t pfsPageNo);
  int32_t RecomputeHighestUsed();
  int64_t GrowthStep() const;
  void Grow(int64_t candidate);
  void CutTo(int64_t newTotal);
  // Keeps the page as the current operation found it, before the operation changes it (only while
  // writes are deferred: the maps in memory then hold changes the file does not have).
  void Save(int64_t pageNo);
  void RestoreSaved();
  // Runs an operation. Without deferred writes its changed map pages are written at its end, and on
  // failure the maps read so far and the counts are dropped back to what the file holds; with
  // them, a failure puts the maps and counts back as the operation found them.
  template <class Operation>
  int32_t Guarded(Operation operation);

  static constexpr int kHeaderSize = 40;
  TDUDMapPageStore& store_;
  int32_t pageSize_;
  int32_t pagesPerExtent_;
  int64_t pagesPerPfs_;
  int64_t extentsPerEam_;
  int64_t pagesPerEam_;
  int32_t total_;
  int32_t highest_;
  std::map<int64_t, std::vector<uint8_t>> pages_;
  std::set<int64_t> changed_;
  bool deferWrites_ = false;
  // The pages saved for the current operation: saved_[0, savedCount_); entries past it keep their
  // buffers for the next operation.
  struct SavedPage {
    int64_t pageNo = -1;
    bool held = false;  // the map held the page (else it was only in the file)
    bool changed = false;
    std::vector<uint8_t> bytes;
  };
  std::vector<SavedPage> saved_;
  size_t savedCount_ = 0;
};

}  // namespace dud
