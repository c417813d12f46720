// The index of a disk table's record pages (or BLOB pages): a B-tree keyed by page number whose
// entries carry a 16-bit count (records on the page). An entry exists exactly for the pages whose
// count is above zero.
#pragma once

#include <optional>

#include "engine/storage/btree/btree.h"

namespace dud {

class TDUDBTreeRecordPageIndex {
 public:
  // `rootPageNo` -1: an index without a root, which refuses every operation but CreateRoot.
  TDUDBTreeRecordPageIndex(TDUDPageManager& pages, int32_t rootPageNo);

  int32_t RootPageNo() const { return root_; }
  void CreateRoot(int32_t sessionID);
  void Clear(int32_t sessionID);
  void Drop(int32_t sessionID);

  // A page whose count is below `capacity`: the last leaf's entries from its last one backwards,
  // then the first leaf's from its first one forwards; -1 when none of those has room.
  int32_t FindPageWithRoom(int32_t sessionID, int32_t capacity);
  // Adds one to the page's count (an absent page gets count 1) and returns the new count; a full
  // page raises 20106.
  int32_t AddOne(int32_t sessionID, int32_t pageNo, int32_t capacity);
  // Sets the page's count; 0 removes its entry.
  void SetCount(int32_t sessionID, int32_t pageNo, int32_t count);
  // The page's count, or nothing when it has no entry.
  std::optional<int32_t> Count(int32_t sessionID, int32_t pageNo);
  int32_t FirstPage(int32_t sessionID) { return EdgePage(sessionID, true); }
  int32_t LastPage(int32_t sessionID) { return EdgePage(sessionID, false); }
  // The page after or before one in the index; -1 at either end. A page without an entry raises
  // 20104 (next) or 20105 (previous).
  int32_t NextPage(int32_t sessionID, int32_t pageNo) { return NeighbourPage(sessionID, pageNo, true); }
  int32_t PriorPage(int32_t sessionID, int32_t pageNo) { return NeighbourPage(sessionID, pageNo, false); }
  // The sum of the counts of every page before the page.
  int64_t CountBefore(int32_t sessionID, int32_t pageNo);
  // The page holding the n-th record (from 1) and the number of records on earlier pages; nothing
  // when the index holds fewer records.
  std::optional<std::pair<int32_t, int64_t>> PageOfRecord(int32_t sessionID, int64_t n);

 private:
  int32_t EdgePage(int32_t sessionID, bool first);
  int32_t NeighbourPage(int32_t sessionID, int32_t pageNo, bool forwards);
  TDUDBTree Tree(int32_t sessionID, int32_t code);
  bool Locate(TDUDBTree& tree, int32_t pageNo, TDUDKeyPath& path);

  TDUDPageManager& pages_;
  int32_t root_;
  // Finds the page's entry (its path in lastFound_), from where it was last found when it is
  // still there; WriteRemembered changes its count.
  bool FindRemembered(TDUDBTree& tree, int32_t sessionID, const uint8_t* key);
  void WriteRemembered(TDUDBTree& tree, const uint8_t* value);

  // Where the last search of the index ended: records are mostly added to the page added to last,
  // and removed in runs from one page, so the next count change checks that leaf entry before it
  // searches the tree. The leaf check covers entries moved by inserts and deletes in between.
  TDUDFoundEntry lastFound_;
};

}  // namespace dud
