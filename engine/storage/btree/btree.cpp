/*
 * Implements a B-tree over index pages of fixed-size entries: leaves hold a key and a value,
 * internal pages hold a separator key with a child page number, and the key of an internal page's
 * entry 0 is never used for routing. Every search descends from the root and records a TDUDKeyPath
 * of page, entry and entry count per level, which the stepping, reading and writing methods then
 * follow. Inserts split full pages upwards, and deletes merge underfull pages with a sibling under
 * the same parent. The root keeps its page number throughout, and the pages of each level are
 * linked by prev and next numbers.
 */
#include "engine/storage/btree/btree.h"

#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/storage/btree/btree_page.h"

namespace dud {

// Every loop and recursion that follows child links stops with an error at this depth, so pages
// that link in a cycle cannot make a descent run forever.
constexpr size_t kMaxDepth = TDUDKeyPath::kMaxDepth;

// A pinned index page of the tree, released when it goes out of scope. A page whose header does
// not fit the tree (damaged data) is refused before any entry is read.
class TDUDBTree::Pin {
 public:
  // A wrong key size or an impossible count is refused here, so entry offsets computed from Count
  // stay within the page's capacity.
  Pin(TDUDBTree& tree, int32_t pageNo)
      : pages_(tree.pages_), page_(&pages_.GetPage(tree.session_, pageNo, ptTableIndex)),
        view_(*page_, tree.leafValueSize_) {
    if (view_.KeySize() != tree.keySize_ || view_.Count() > view_.Capacity())
      RaiseError(20194, pageNo, view_.Count());
  }
  // Allocates a fresh non-root page of the tree's key size, either a leaf or an internal page as
  // asked.
  Pin(TDUDBTree& tree, bool leaf)
      : pages_(tree.pages_), page_(&pages_.AllocatePage(tree.session_, ptTableIndex)),
        view_(*page_, tree.leafValueSize_) {
    view_.Init(false, leaf, tree.keySize_);
  }
  ~Pin() { pages_.ReleasePage(*page_); }
  // Copies are deleted because each Pin releases its page once, and a copy would release it twice.
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;

  TDUDIndexPageView* operator->() { return &view_; }
  TDUDIndexPageView& View() { return view_; }
  int32_t PageNo() const { return page_->PageNo(); }
  void Touch() { page_->Dirty = true; }

 private:
  TDUDPageManager& pages_;
  TDUDPage* page_;
  TDUDIndexPageView view_;
};

TDUDBTree::TDUDBTree(TDUDPageManager& pages, int32_t sessionID, int32_t rootPageNo, uint16_t keySize,
                     int32_t leafValueSize, KeyComparator compareKeys, ValueComparator compareValues)
    : pages_(pages),
      session_(sessionID),
      root_(rootPageNo),
      keySize_(keySize),
      leafValueSize_(leafValueSize),
      compareKeys_(compareKeys),
      compareValues_(compareValues) {}

int32_t TDUDBTree::CreateRoot(TDUDPageManager& pages, int32_t sessionID, uint16_t keySize, int32_t leafValueSize) {
  TDUDPage& page = pages.AllocatePage(sessionID, ptTableIndex);
  TDUDIndexPageView view(page, leafValueSize);
  view.Init(true, true, keySize, true);
  const int32_t pageNo = page.PageNo();
  pages.ReleasePage(page);
  return pageNo;
}

// Keys are compared first, with the values passed along to the key comparator. Values decide only
// when both are given, so a key-only target (null value) ties with every entry of an equal key.
int TDUDBTree::CompareEntries(const uint8_t* keyA, const uint8_t* valueA, const uint8_t* keyB,
                              const uint8_t* valueB) const {
  int c = compareKeys_(keyA, valueA, keyB, valueB);
  if (c != 0 || valueA == nullptr || valueB == nullptr) return c;
  return compareValues_(valueA, valueB);
}

// With exact, an entry orders before the target only when it is strictly below it, so a search
// stops at the first entry not below. Otherwise equal entries are passed too, so the search stops
// at the first entry above.
bool TDUDBTree::OrdersBefore(const uint8_t* entryKey, const uint8_t* entryValue, const uint8_t* key,
                             const uint8_t* value, bool exact) const {
  const int c = CompareEntries(entryKey, entryValue, key, value);
  return exact ? c < 0 : c <= 0;
}

int32_t TDUDBTree::LeafPosition(Pin& page, const uint8_t* key, const uint8_t* value, bool exact,
                                int& atPosition) {
  // Binary search for the first entry that does not order before the target. Example: entries 1,
  // 3, 5 with target 3 and exact: mid 1 ties, so hi becomes 1 and atPosition 0; mid 0 is below, so
  // lo becomes 1. The result is 1 with atPosition 0, which Search reads as found.
  int32_t lo = 0, hi = page->Count();
  atPosition = kNotCompared;
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = CompareEntries(page->Entry(mid), page->Value(mid), key, value);
    if (exact ? c < 0 : c <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
      atPosition = c;
    }
  }
  // The last probe that lowered hi was the entry at the result (none when it is the count).
  return lo;
}

bool TDUDBTree::ChildStartsBefore(TDUDKeyPath probe, size_t level, const uint8_t* key, const uint8_t* value,
                                  bool exact) {
  // The probe is a copy, so descending to the child's leftmost leaf leaves the caller's path as it
  // was.
  DescendEdge(probe, level, true);
  // An empty leftmost leaf: the next entry in order stands for the child's start.
  if (probe.Leaf().EntryCount == 0 && !StepLeaf(probe, true)) return false;
  Pin leaf(*this, probe.Leaf().PageNo);
  const int32_t i = probe.Leaf().EntryNo;
  return OrdersBefore(leaf->Entry(i), leaf->Value(i), key, value, exact);
}

int32_t TDUDBTree::ChooseChild(Pin& page, TDUDKeyPath& path, const uint8_t* key, const uint8_t* value, bool exact) {
  // The first separator in [lo, hi) that the test accepts (separators are in order), and the
  // comparison of the last one it passed over: the one before the result, when that is above lo.
  int passedOver = 0;
  auto firstSeparator = [&](int32_t lo, int32_t hi, bool acceptEqual) {
    while (lo < hi) {
      const int32_t mid = (lo + hi) / 2;
      const int c = compareKeys_(page->Entry(mid), nullptr, key, value);
      if (acceptEqual ? c >= 0 : c > 0) {
        hi = mid;
      } else {
        lo = mid + 1;
        passedOver = c;
      }
    }
    return lo;
  };
  // Separators carry no value, so they cannot order the target among entries with an equal
  // (truncated) key: the children from the last separator below the target to the last one tying
  // with it may all hold the target's place. Keys below a separator stay in the children before it.
  const int32_t count = page->Count();
  // Example: separators 10, 20, 20, 30 at entries 1 to 4 and a target keyed 20. Here above is 4,
  // the first separator above 20, and the separator passed over (entry 3) ties, so the search
  // below runs.
  const int32_t above = firstSeparator(1, count, false);
  if (above == 1 || passedOver != 0) return above - 1;
  // Among the tying children the place is in the last one whose first entry orders before the
  // target (or in the child before them all): the first entries are in order, so a binary search
  // over them keeps the descent logarithmic however long the run of equal keys is.
  int32_t lo = firstSeparator(1, above - 1, true), hi = above;
  const size_t level = path.Depth();
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    // This page's level is pushed only for the test and then removed again, leaving path as the
    // caller's descent built it.
    path.Push({page.PageNo(), mid, count});
    const bool before = ChildStartsBefore(path, level, key, value, exact);
    path.Truncate(level);
    if (before)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo - 1;
}

int TDUDBTree::Locate(const uint8_t* key, const uint8_t* value, bool exact, TDUDKeyPath& path) {
  const int atPosition = Descend(key, value, exact, path);
  // The first entry not below the target may open the next leaf.
  if (!exact || path.Leaf().EntryNo < path.Leaf().EntryCount) return atPosition;
  TDUDKeyPath next = path;
  if (StepLeaf(next, true)) path = next;
  return kNotCompared;
}

int TDUDBTree::Descend(const uint8_t* key, const uint8_t* value, bool exact, TDUDKeyPath& path) {
  path.Clear();
  int atPosition = kNotCompared;
  int32_t pageNo = root_;
  for (;;) {
    if (path.Depth() >= kMaxDepth) RaiseError(20051);
    Pin page(*this, pageNo);
    if (page->IsLeaf()) {
      path.Push({pageNo, LeafPosition(page, key, value, exact, atPosition), page->Count()});
      return atPosition;
    }
    const int32_t child = ChooseChild(page, path, key, value, exact);
    // Each level records the page's count as well as the chosen entry, and later checks compare
    // that count with the page to detect change.
    path.Push({pageNo, child, page->Count()});
    pageNo = page->Child(child);
  }
}

void TDUDBTree::DescendEdge(TDUDKeyPath& path, size_t fromLevel, bool first) {
  // Levels below fromLevel are dropped. The entry at fromLevel picks the child, and from there the
  // first or last entry of each page is followed down to a leaf.
  path.Truncate(fromLevel + 1);
  int32_t pageNo;
  {
    Pin page(*this, path[fromLevel].PageNo);
    pageNo = page->Child(path[fromLevel].EntryNo);
  }
  for (;;) {
    if (path.Depth() >= kMaxDepth) RaiseError(20052);
    Pin page(*this, pageNo);
    const int32_t count = page->Count();
    // On an empty page the last entry is -1, and the child at 0 is followed instead. An empty leaf
    // is pushed with entry -1 and count 0, which callers detect through EntryCount.
    const int32_t entry = first ? 0 : count - 1;
    path.Push({pageNo, entry, count});
    if (page->IsLeaf()) return;
    pageNo = page->Child(std::max(entry, 0));
  }
}

bool TDUDBTree::StepLeaf(TDUDKeyPath& path, bool forwards) {
  // Leaves may be empty (an underfull leaf that no neighbour could take); they are skipped.
  for (;;) {
    // Starting from the leaf's parent, the nearest level that can move one entry in the given
    // direction is moved, and DescendEdge lands on the first or last entry of the next leaf. If
    // that leaf is empty the loop repeats, so a false result can leave the path on an empty leaf;
    // Step and Locate therefore pass a copy.
    size_t level = path.Depth() - 1;
    bool moved = false;
    while (level-- > 0) {
      TDUDKeyPathLevel& l = path[level];
      if (forwards ? l.EntryNo + 1 < l.EntryCount : l.EntryNo > 0) {
        l.EntryNo += forwards ? 1 : -1;
        DescendEdge(path, level, forwards);
        moved = true;
        break;
      }
    }
    if (!moved) return false;
    if (path.Leaf().EntryCount > 0) return true;
  }
}

bool TDUDBTree::Step(TDUDKeyPath& path, bool forwards) {
  TDUDKeyPathLevel& leaf = path.Leaf();
  if (forwards ? leaf.EntryNo + 1 < leaf.EntryCount : leaf.EntryNo > 0) {
    leaf.EntryNo += forwards ? 1 : -1;
    return true;
  }
  // Moving to another leaf is done on a copy, so a failed step leaves the path where it was.
  TDUDKeyPath moved = path;
  if (!StepLeaf(moved, forwards)) return false;
  path = std::move(moved);
  return true;
}

bool TDUDBTree::Edge(TDUDKeyPath& path, bool first) {
  path.Clear();
  int32_t count;
  bool leaf;
  {
    // The root's pin is released at the end of this block, before DescendEdge pins pages again.
    Pin root(*this, root_);
    count = root->Count();
    leaf = root->IsLeaf();
  }
  // For an empty leaf root this pushes entry -1 and count 0. StepLeaf then finds no level to move,
  // and the result is false.
  path.Push({root_, first ? 0 : count - 1, count});
  if (!leaf) DescendEdge(path, 0, first);
  return path.Leaf().EntryCount > 0 || StepLeaf(path, first);
}

bool TDUDBTree::First(TDUDKeyPath& path) { return Edge(path, true); }

bool TDUDBTree::Last(TDUDKeyPath& path) { return Edge(path, false); }

// Records the path together with the session and the page manager's change generation at that
// moment, but only when a found_ record has been set.
void TDUDBTree::NoteFound(const TDUDKeyPath& path) {
  if (found_ == nullptr) return;
  found_->SessionID = session_;
  found_->PageGeneration = pages_.ChangeGeneration();
  found_->Path = path;
}

bool TDUDBTree::Find(const uint8_t* key, const uint8_t* value, TDUDKeyPath& path) {
  if (!Search(key, value, path)) return false;
  NoteFound(path);
  return true;
}

bool TDUDBTree::Search(const uint8_t* key, const uint8_t* value, TDUDKeyPath& path) {
  const int atPosition = Locate(key, value, true, path);
  const TDUDKeyPathLevel& leaf = path.Leaf();
  // A position at the leaf's end means no entry is at or above the target.
  if (leaf.EntryNo >= leaf.EntryCount) return false;
  // When LeafPosition compared the entry at the result, a tie means found. After a step onto the
  // next leaf no comparison was made, so the entry is compared here.
  if (atPosition != kNotCompared) return atPosition == 0;
  Pin page(*this, leaf.PageNo);
  return CompareEntries(page->Entry(leaf.EntryNo), page->Value(leaf.EntryNo), key, value) == 0;
}

bool TDUDBTree::FindFirstNotBelow(const uint8_t* key, TDUDKeyPath& path) { return FindFirstFrom(key, true, path); }

bool TDUDBTree::FindFirstAbove(const uint8_t* key, TDUDKeyPath& path) { return FindFirstFrom(key, false, path); }

bool TDUDBTree::FindFirstFrom(const uint8_t* key, bool includeEqual, TDUDKeyPath& path) {
  // The null value makes every comparison key-only. With includeEqual the path ends at the first
  // entry whose key is not below the target, otherwise at the first entry whose key is above it. A
  // non-exact Locate does not step past a leaf's end, so that step is taken here.
  Locate(key, nullptr, includeEqual, path);
  const TDUDKeyPathLevel& leaf = path.Leaf();
  if (leaf.EntryNo >= leaf.EntryCount && !StepLeaf(path, true)) return false;
  NoteFound(path);
  return true;
}

bool TDUDBTree::FindValueBelowInLeaf(TDUDKeyPath& path, bool forwards, int32_t limit) {
  Pin page(*this, path.Leaf().PageNo);
  const int32_t count = page->Count();
  const int32_t step = forwards ? 1 : -1;
  const std::ptrdiff_t stride = step * page->EntrySize();
  int32_t i = path.Leaf().EntryNo;
  if (i < 0 || i >= count) return false;
  // Scans only the current leaf, from the path's entry in the given direction, for the first entry
  // whose value starts with a little-endian 16-bit number below limit. The value pointer moves by
  // one whole entry each step, and on false the path is left unchanged.
  for (const uint8_t* value = page->Value(i); i >= 0 && i < count; i += step, value += stride) {
    if (LoadLE<uint16_t>(value) >= limit) continue;
    path.Leaf().EntryNo = i;
    return true;
  }
  return false;
}

bool TDUDBTree::Holds(Pin& leafPage, const TDUDKeyPathLevel& leaf, const uint8_t* value) const {
  // The path still matches its leaf only when the page is a leaf with the entry count the path
  // recorded and the entry's value bytes are unchanged. An insert or removal in that leaf changes
  // the count, so the path no longer holds.
  return leafPage->IsLeaf() && leafPage->Count() == leaf.EntryCount && leaf.EntryNo >= 0 &&
         leaf.EntryNo < leaf.EntryCount &&
         std::memcmp(leafPage->Value(leaf.EntryNo), value, static_cast<size_t>(leafValueSize_)) == 0;
}

bool TDUDBTree::HoldsValue(const TDUDKeyPath& path, const uint8_t* value) {
  if (path.IsEmpty()) return false;
  Pin page(*this, path.Leaf().PageNo);
  return Holds(page, path.Leaf(), value);
}

bool TDUDBTree::HoldsKey(const TDUDKeyPath& path, const uint8_t* key) {
  if (path.IsEmpty()) return false;
  const TDUDKeyPathLevel& leaf = path.Leaf();
  Pin page(*this, leaf.PageNo);
  // Applies the same test as Holds, but to the key bytes instead of the value.
  return page->Count() == leaf.EntryCount && leaf.EntryNo >= 0 && leaf.EntryNo < leaf.EntryCount &&
         std::memcmp(page->Entry(leaf.EntryNo), key, keySize_) == 0;
}

TDUDBTree::HeldStep TDUDBTree::StepFromHeldEntry(TDUDKeyPath& path, const uint8_t* value, bool forwards,
                                                 uint8_t* nextValue) {
  // Returns NotHeld when the path no longer matches, and LeafEnd, with the path unchanged, when
  // the next entry lies in another leaf. Otherwise the path moves one entry and that entry's value
  // is copied out.
  if (path.IsEmpty()) return HeldStep::NotHeld;
  TDUDKeyPathLevel& leaf = path.Leaf();
  Pin page(*this, leaf.PageNo);
  if (!Holds(page, leaf, value)) return HeldStep::NotHeld;
  const int32_t next = leaf.EntryNo + (forwards ? 1 : -1);
  if (next < 0 || next >= leaf.EntryCount) return HeldStep::LeafEnd;
  leaf.EntryNo = next;
  std::memcpy(nextValue, page->Value(next), static_cast<size_t>(leafValueSize_));
  return HeldStep::Moved;
}

void TDUDBTree::ReadEntry(const TDUDKeyPath& path, uint8_t* key, uint8_t* value) {
  Pin page(*this, path.Leaf().PageNo);
  const int32_t i = path.Leaf().EntryNo;
  // The index is checked against the page's current count, not the count the path recorded.
  if (i < 0 || i >= page->Count()) RaiseError(20068);
  if (key) std::memcpy(key, page->Entry(i), keySize_);
  if (value) std::memcpy(value, page->Value(i), static_cast<size_t>(leafValueSize_));
}

void TDUDBTree::WriteValue(const TDUDKeyPath& path, const uint8_t* value) {
  Pin page(*this, path.Leaf().PageNo);
  const int32_t i = path.Leaf().EntryNo;
  if (i < 0 || i >= page->Count()) RaiseError(20069);
  std::memcpy(page->Value(i), value, static_cast<size_t>(leafValueSize_));
  page.Touch();
}

void TDUDBTree::Insert(const uint8_t* key, const uint8_t* value) {
  TDUDKeyPath path;
  // A non-exact search passes every entry that does not order above the new one, so the new entry
  // goes after any equal entries, possibly at the end of a leaf.
  Locate(key, value, false, path);
  InsertIntoLevel(path, path.Depth() - 1, key, value, path.Leaf().EntryNo);
}

// A key-only descent that does not step past the leaf's end, giving the place that InsertAt
// expects.
void TDUDBTree::LocateKey(const uint8_t* key, TDUDKeyPath& place) { Descend(key, nullptr, true, place); }

bool TDUDBTree::InsertAt(TDUDKeyPath& place, const uint8_t* key, const uint8_t* value) {
  const TDUDKeyPathLevel& leaf = place.Leaf();
  const int32_t i = leaf.EntryNo;
  {
    Pin page(*this, leaf.PageNo);
    // The place is refused when its leaf has changed since the path was taken, or when the new
    // entry would not sort strictly between its neighbours; the second test also refuses an exact
    // duplicate.
    if (!page->IsLeaf() || page->Count() != leaf.EntryCount || i < 0 || i > leaf.EntryCount) return false;
    if (i > 0 && CompareEntries(page->Entry(i - 1), page->Value(i - 1), key, value) >= 0) return false;
    if (i < leaf.EntryCount && CompareEntries(page->Entry(i), page->Value(i), key, value) <= 0) return false;
  }
  // The pin above is released before InsertIntoLevel pins the leaf again.
  InsertIntoLevel(place, place.Depth() - 1, key, value, i);
  return true;
}

void TDUDBTree::InsertIntoLevel(TDUDKeyPath& path, size_t level, const uint8_t* key, const uint8_t* value,
                                int32_t position) {
  Pin page(*this, path[level].PageNo);
  TDUDIndexPageView& view = page.View();
  // The page is marked dirty before either branch, since both change it.
  page.Touch();
  if (view.HasRoom()) {
    view.InsertEntry(position, key, value);
    return;
  }
  // Split: the entries with the new one, the lower half staying (or going to a new first page
  // when the root splits), the upper half going to a new page.
  const int32_t entrySize = view.EntrySize();
  const int32_t total = view.Count() + 1;
  std::vector<uint8_t> all(static_cast<size_t>(total * entrySize));
  std::memcpy(all.data(), view.Entry(0), static_cast<size_t>(position * entrySize));
  std::memcpy(all.data() + position * entrySize, key, keySize_);
  std::memcpy(all.data() + position * entrySize + keySize_, value, static_cast<size_t>(entrySize - keySize_));
  std::memcpy(all.data() + (position + 1) * entrySize, view.Entry(position),
              static_cast<size_t>((total - 1 - position) * entrySize));
  const int32_t half = total / 2;
  const bool leaf = view.IsLeaf();
  auto fill = [&](TDUDIndexPageView& target, int32_t from, int32_t to) {
    std::memcpy(target.Entry(0), all.data() + from * entrySize, static_cast<size_t>((to - from) * entrySize));
    target.SetCount(to - from);
  };
  uint8_t child[4];

  // The root keeps its page number: both halves move to new pages of the root's kind, and the root
  // becomes an internal page over them. Its entry 0 has a zero key and points to the lower half;
  // entry 1 is keyed by the upper half's first key.
  if (view.IsRoot()) {
    Pin lower(*this, leaf);
    Pin upper(*this, leaf);
    lower.Touch();
    upper.Touch();
    fill(lower.View(), 0, half);
    fill(upper.View(), half, total);
    lower->SetNext(upper.PageNo());
    upper->SetPrev(lower.PageNo());
    view.Init(true, false, keySize_);
    const std::vector<uint8_t> noKey(keySize_, 0);
    StoreLE(child, lower.PageNo());
    view.InsertEntry(0, noKey.data(), child);
    StoreLE(child, upper.PageNo());
    view.InsertEntry(1, upper->Entry(0), child);
    return;
  }

  // Otherwise the lower half stays and the upper half goes to a new page linked in after this one.
  // The new page's first key goes to the parent as a separator just after this page's entry, which
  // may split the parent in turn.
  Pin added(*this, leaf);
  added.Touch();
  fill(added.View(), half, total);
  fill(view, 0, half);
  added->SetPrev(page.PageNo());
  added->SetNext(view.Next());
  if (view.Next() != -1) {
    Pin next(*this, view.Next());
    next.Touch();
    next->SetPrev(added.PageNo());
  }
  view.SetNext(added.PageNo());
  const std::vector<uint8_t> separator(added->Entry(0), added->Entry(0) + keySize_);
  StoreLE(child, added.PageNo());
  InsertIntoLevel(path, level - 1, separator.data(), child, path[level - 1].EntryNo + 1);
}

bool TDUDBTree::Delete(const uint8_t* key, const uint8_t* value) {
  TDUDKeyPath path;
  if (!Search(key, value, path)) return false;
  RemoveAt(path);
  return true;
}

bool TDUDBTree::DeleteAt(TDUDKeyPath& path, const uint8_t* value) {
  // The path must start at this tree's root, and its leaf must still hold the value, before
  // anything is removed.
  if (path.IsEmpty() || path[0].PageNo != root_) return false;
  {
    Pin leaf(*this, path.Leaf().PageNo);
    if (!Holds(leaf, path.Leaf(), value)) return false;
  }
  RemoveAt(path);
  return true;
}

void TDUDBTree::RemoveAt(TDUDKeyPath& path) {
  const size_t leafLevel = path.Depth() - 1;
  {
    Pin leaf(*this, path.Leaf().PageNo);
    leaf.Touch();
    const int32_t i = path.Leaf().EntryNo;
    leaf->RemoveEntry(i);
    // Removing a leaf's first entry changes where that leaf starts, so the separator above it
    // takes the new first key.
    if (i == 0 && leaf->Count() > 0) FixSeparatorAbove(path, leaf->Entry(0));
  }
  // Rebalance returns true only when a merge reached the root's children. That is the one case in
  // which the root lost an entry and may be left with a single child.
  if (Rebalance(path, leafLevel)) CollapseRoot();
}

void TDUDBTree::FixSeparatorAbove(const TDUDKeyPath& path, const uint8_t* firstKey) {
  // The separator that starts this leaf's subtree sits at the lowest ancestor level whose entry is
  // not 0. At entry 0 the key is unused and the subtree starts where the parent's does, so the
  // walk goes higher. When every level is at entry 0 the leaf is the leftmost, and nothing
  // changes.
  for (size_t level = path.Depth() - 1; level-- > 0;) {
    const TDUDKeyPathLevel& l = path[level];
    if (l.EntryNo == 0) continue;
    Pin page(*this, l.PageNo);
    page.Touch();
    std::memcpy(page->Entry(l.EntryNo), firstKey, keySize_);
    return;
  }
}

bool TDUDBTree::Rebalance(TDUDKeyPath& path, size_t level) {
  // The root is never merged here; CollapseRoot deals with it.
  if (level == 0) return false;
  const int32_t pageNo = path[level].PageNo;
  {
    Pin page(*this, pageNo);
    if (!page->Underfull()) return false;
    Pin parent(*this, path[level - 1].PageNo);
    const int32_t i = path[level - 1].EntryNo;
    const int32_t entrySize = page->EntrySize();
    const bool internal = !page->IsLeaf();
    // Only neighbours under the same parent are merged: moving entries under another parent would
    // leave them below a separator that routes searches elsewhere.
    bool merged = false;
    if (i > 0) {
      Pin left(*this, parent->Child(i - 1));
      if (left->FitsWith(page.View())) {
        // An internal page's entry 0 has no routing key, so it takes the parent's separator for
        // this page before its entries join the left sibling.
        if (internal) std::memcpy(page->Entry(0), parent->Entry(i), keySize_);
        std::memcpy(left->Entry(left->Count()), page->Entry(0), static_cast<size_t>(page->Count() * entrySize));
        left->SetCount(left->Count() + page->Count());
        left->SetNext(page->Next());
        if (page->Next() != -1) {
          Pin next(*this, page->Next());
          next.Touch();
          next->SetPrev(left.PageNo());
        }
        left.Touch();
        parent->RemoveEntry(i);
        merged = true;
      }
    }
    if (!merged && i + 1 < parent->Count()) {
      Pin right(*this, parent->Child(i + 1));
      if (page->FitsWith(right.View())) {
        // The right sibling's entry 0 likewise takes the parent's separator for it, then its
        // entries shift up to make room for this page's entries in front. The parent's entry for
        // this page then points to the right sibling, and the right sibling's own parent entry is
        // removed.
        if (internal) std::memcpy(right->Entry(0), parent->Entry(i + 1), keySize_);
        std::memmove(right->Entry(page->Count()), right->Entry(0), static_cast<size_t>(right->Count() * entrySize));
        std::memcpy(right->Entry(0), page->Entry(0), static_cast<size_t>(page->Count() * entrySize));
        right->SetCount(right->Count() + page->Count());
        right->SetPrev(page->Prev());
        if (page->Prev() != -1) {
          Pin previous(*this, page->Prev());
          previous.Touch();
          previous->SetNext(right.PageNo());
        }
        right.Touch();
        parent->SetChild(i, right.PageNo());
        parent->RemoveEntry(i + 1);
        merged = true;
      }
    }
    if (!merged) return false;
    parent.Touch();
  }
  // The page is freed only after its pins were released at the end of the block above. The parent
  // has lost an entry, so it is rebalanced in turn.
  pages_.FreePage(session_, pageNo);
  return level == 1 || Rebalance(path, level - 1);
}

void TDUDBTree::CollapseRoot() {
  for (;;) {
    Pin root(*this, root_);
    // An internal root with a single child takes over that child's header, extra area and entries,
    // and gets back the root flag and empty links. The loop repeats while the new content again
    // has a single child.
    if (root->IsLeaf() || root->Count() != 1) return;
    const int32_t childNo = root->Child(0);
    {
      Pin child(*this, childNo);
      const size_t used = static_cast<size_t>(TDUDIndexPageView::kHeaderSize + child->ExtraSize() +
                                              child->Count() * child->EntrySize());
      std::memcpy(root->DataArea(), child->DataArea(), used);
    }
    root->SetRoot(true);
    root->SetPrev(-1);
    root->SetNext(-1);
    root.Touch();
    pages_.FreePage(session_, childNo);
  }
}

int64_t TDUDBTree::PositionOf(const TDUDKeyPath& path) {
  // The position is 1-based: the entry's index plus one, plus the entries of every earlier leaf
  // reached through prev links. Example: one earlier leaf of 4 entries and the path at entry 1
  // give 6.
  int64_t position = path.Leaf().EntryNo + 1;
  int32_t pageNo;
  {
    Pin leaf(*this, path.Leaf().PageNo);
    pageNo = leaf->Prev();
  }
  while (pageNo != -1) {
    Pin leaf(*this, pageNo);
    position += leaf->Count();
    pageNo = leaf->Prev();
  }
  return position;
}

bool TDUDBTree::PathAtPosition(int64_t n, TDUDKeyPath& path) {
  if (n < 1 || !First(path)) return false;
  int32_t pageNo = path.Leaf().PageNo;
  int64_t remaining = n;
  for (;;) {
    Pin leaf(*this, pageNo);
    if (remaining <= leaf->Count()) {
      // The entry's key and value are copied out, and Find then builds a full path to that entry
      // and records it.
      std::vector<uint8_t> key(leaf->Entry(static_cast<int32_t>(remaining - 1)),
                               leaf->Entry(static_cast<int32_t>(remaining - 1)) + keySize_);
      std::vector<uint8_t> value(leaf->Value(static_cast<int32_t>(remaining - 1)),
                                 leaf->Value(static_cast<int32_t>(remaining - 1)) + leafValueSize_);
      return Find(key.data(), value.data(), path);
    }
    remaining -= leaf->Count();
    pageNo = leaf->Next();
    if (pageNo == -1) return false;
  }
}

int64_t TDUDBTree::EntryCount() {
  TDUDKeyPath path;
  if (!First(path)) return 0;
  int64_t count = 0;
  // Counts by walking the leaf chain from the first non-empty leaf, so the cost grows with the
  // number of leaves.
  for (int32_t pageNo = path.Leaf().PageNo; pageNo != -1;) {
    Pin leaf(*this, pageNo);
    count += leaf->Count();
    pageNo = leaf->Next();
  }
  return count;
}

void TDUDBTree::CollectPages(int32_t pageNo, size_t depth, std::vector<int32_t>& pages) {
  if (depth >= kMaxDepth) RaiseError(20024);
  pages.push_back(pageNo);
  std::vector<int32_t> children;
  {
    Pin page(*this, pageNo);
    if (page->IsLeaf()) return;
    for (int32_t i = 0; i < page->Count(); ++i) children.push_back(page->Child(i));
  }
  for (int32_t child : children) CollectPages(child, depth + 1, pages);
}

std::vector<int32_t> TDUDBTree::PageNumbers() {
  std::vector<int32_t> pages;
  CollectPages(root_, 0, pages);
  return pages;
}

void TDUDBTree::Clear() {
  std::vector<int32_t> pages = PageNumbers();
  // The root keeps its page number and becomes an empty leaf root again.
  for (int32_t pageNo : pages)
    if (pageNo != root_) pages_.FreePage(session_, pageNo);
  Pin root(*this, root_);
  root->Init(true, true, keySize_);
  root.Touch();
}

void TDUDBTree::Drop() {
  for (int32_t pageNo : PageNumbers()) pages_.FreePage(session_, pageNo);
}

void TDUDBTree::CheckPage(int32_t pageNo, size_t depth, const uint8_t* lowerBound, std::vector<bool>& seen,
                          std::vector<std::vector<int32_t>>& levels) {
  if (depth >= kMaxDepth) RaiseError(20020);
  if (pageNo < 0) RaiseError(20070);
  if (static_cast<size_t>(pageNo) >= seen.size()) seen.resize(static_cast<size_t>(pageNo) + 1);
  // A page reached twice, through two parents or a cycle, raises 20032.
  if (seen[static_cast<size_t>(pageNo)]) RaiseError(20032, pageNo, 0);
  seen[static_cast<size_t>(pageNo)] = true;
  if (levels.size() <= depth) levels.resize(depth + 1);
  // Pages are recorded per depth in visit order, which is left to right, for the link check in
  // CheckIntegrity.
  levels[depth].push_back(pageNo);

  std::vector<std::pair<int32_t, std::vector<uint8_t>>> children;
  {
    Pin page(*this, pageNo);
    const bool leaf = page->IsLeaf();
    for (int32_t i = 0; i < page->Count(); ++i) {
      const uint8_t* key = page->Entry(i);
      if (leaf) {
        // Leaf entries must not be below the separator bound that routed the search here, and they
        // must be in order within the page.
        if (lowerBound && compareKeys_(key, page->Value(i), lowerBound, nullptr) < 0) RaiseError(20029, pageNo, i);
        if (i > 0 && CompareEntries(page->Entry(i - 1), page->Value(i - 1), key, page->Value(i)) > 0)
          RaiseError(20028, pageNo, i);
      } else {
        // Separators are compared only from entry 2 on, since entry 0 has no key. Child 0 inherits
        // the parent's lower bound, and child i is bounded below by separator i.
        if (i > 1 && compareKeys_(page->Entry(i - 1), nullptr, key, nullptr) > 0) RaiseError(20031, pageNo, i);
        children.emplace_back(page->Child(i), i == 0 ? std::vector<uint8_t>() : std::vector<uint8_t>(key, key + keySize_));
      }
    }
  }
  for (auto& [child, bound] : children)
    CheckPage(child, depth + 1, bound.empty() ? lowerBound : bound.data(), seen, levels);
}

void TDUDBTree::CheckIntegrity() {
  std::vector<bool> seen;
  std::vector<std::vector<int32_t>> levels;
  CheckPage(root_, 0, nullptr, seen, levels);
  std::vector<uint8_t> lastKey(keySize_), lastValue(static_cast<size_t>(leafValueSize_));
  bool haveLast = false;
  // Each level's prev and next links must name its neighbours in visit order, with -1 at both
  // ends. Leaves may sit only on the deepest level, so the order across leaves is checked there:
  // the last entry of each non-empty leaf against the first entry of the next.
  for (size_t depth = 0; depth < levels.size(); ++depth) {
    const std::vector<int32_t>& row = levels[depth];
    for (size_t k = 0; k < row.size(); ++k) {
      Pin page(*this, row[k]);
      const int32_t expectedPrev = k == 0 ? -1 : row[k - 1];
      const int32_t expectedNext = k + 1 == row.size() ? -1 : row[k + 1];
      // Neighbour links must follow the level, and leaves must all sit on the deepest level.
      const bool misplacedLeaf = page->IsLeaf() && depth + 1 != levels.size();
      if (page->Prev() != expectedPrev || page->Next() != expectedNext || misplacedLeaf)
        RaiseError(20033, row[k], 0);
      if (!page->IsLeaf()) continue;
      if (page->Count() == 0) continue;
      if (haveLast && CompareEntries(lastKey.data(), lastValue.data(), page->Entry(0), page->Value(0)) > 0)
        RaiseError(20030, row[k], 0);
      std::memcpy(lastKey.data(), page->Entry(page->Count() - 1), keySize_);
      std::memcpy(lastValue.data(), page->Value(page->Count() - 1), static_cast<size_t>(leafValueSize_));
      haveLast = true;
    }
  }
}

bool TDUDBTree::PathOfEntries(const int32_t* entryNos, size_t depth, TDUDKeyPath& path) {
  path.Clear();
  int32_t pageNo = root_;
  // Follows the given entry numbers from the root. It succeeds only when every number is in range
  // for its page and a leaf is reached at exactly the given depth.
  for (size_t level = 0; level < depth && level < kMaxDepth; ++level) {
    Pin page(*this, pageNo);
    const int32_t count = page->Count();
    if (entryNos[level] < 0 || entryNos[level] >= count) return false;
    path.Push({pageNo, entryNos[level], count});
    if (page->IsLeaf()) return level + 1 == depth;
    pageNo = page->Child(entryNos[level]);
  }
  return false;
}

}  // namespace dud
