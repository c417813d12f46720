// A B+-tree in pages of a page manager: leaves hold {key, value} entries in order, internal nodes
// {separator key, child page}; every level is a doubly linked list of pages. The root page never
// moves. Keys are fixed-size (K bytes); equal keys are ordered by their values, and an internal
// separator is a lower bound for the keys of its child (the first child takes every key below
// the second separator), so entries with equal keys may run over several leaves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/storage/pages/page_manager.h"

namespace dud {

struct TDUDKeyPathLevel {
  int32_t PageNo = -1;
  int32_t EntryNo = 0;
  int32_t EntryCount = 0;
};

// The route from the root to one leaf entry (root first), at most kMaxDepth levels. Kept in place
// (no allocation): paths are made for every search.
class TDUDKeyPath {
 public:
  static constexpr size_t kMaxDepth = 32;

  bool IsEmpty() const { return depth_ == 0; }
  size_t Depth() const { return depth_; }
  TDUDKeyPathLevel& operator[](size_t level) { return levels_[level]; }
  const TDUDKeyPathLevel& operator[](size_t level) const { return levels_[level]; }
  TDUDKeyPathLevel& Leaf() { return levels_[depth_ - 1]; }
  const TDUDKeyPathLevel& Leaf() const { return levels_[depth_ - 1]; }
  void Clear() { depth_ = 0; }
  // The caller keeps the depth within kMaxDepth.
  void Push(const TDUDKeyPathLevel& level) { levels_[depth_++] = level; }
  void Truncate(size_t depth) { depth_ = depth; }

 private:
  std::array<TDUDKeyPathLevel, kMaxDepth> levels_;
  size_t depth_ = 0;
};

// Where the last search of a tree ended on an entry, kept by the tree's owner so that a change
// of that entry soon after (a record found, then deleted) starts from it instead of descending
// again. The owner forgets it whenever it changes the tree itself; pages allocated, freed or read
// again since show in the page generation.
struct TDUDFoundEntry {
  int32_t SessionID = -1;  // -1: none
  uint64_t PageGeneration = 0;
  TDUDKeyPath Path;

  // Whether the path is the session's and no page was allocated, freed or read again since.
  bool IsCurrent(int32_t sessionID, const TDUDPageManager& pages) const {
    return SessionID == sessionID && PageGeneration == pages.ChangeGeneration();
  }
  void Forget() { SessionID = -1; }
};

class TDUDBTree {
 public:
  // Orders two keys. A value is absent for an internal separator; when both are present the
  // comparison may use them to decide between keys that are equal as stored (truncated keys).
  // A plain function with what it needs (an object, a number such as a session or a column
  // count) rather than a function object: trees are made for every search, and each search
  // compares a few dozen times.
  struct KeyComparator {
    using Function = int (*)(void* context, int32_t parameter, const uint8_t* keyA, const uint8_t* valueA,
                             const uint8_t* keyB, const uint8_t* valueB);
    Function function = nullptr;
    void* context = nullptr;
    int32_t parameter = 0;

    int operator()(const uint8_t* keyA, const uint8_t* valueA, const uint8_t* keyB, const uint8_t* valueB) const {
      return function(context, parameter, keyA, valueA, keyB, valueB);
    }
  };
  // Orders the values of two leaf entries with equal keys.
  using ValueComparator = int (*)(const uint8_t* valueA, const uint8_t* valueB);

  TDUDBTree(TDUDPageManager& pages, int32_t sessionID, int32_t rootPageNo, uint16_t keySize, int32_t leafValueSize,
            KeyComparator compareKeys, ValueComparator compareValues);

  // A new tree: one page that is root and leaf, without entries. Returns its page number.
  static int32_t CreateRoot(TDUDPageManager& pages, int32_t sessionID, uint16_t keySize, int32_t leafValueSize);

  void Insert(const uint8_t* key, const uint8_t* value);
  // The place of the key: the leaf level's EntryNo is the position of the first entry whose key is
  // not below it (value ignored), which may be the leaf's entry count.
  void LocateKey(const uint8_t* key, TDUDKeyPath& place);
  // Inserts {key, value} at a place LocateKey gave for the key when no entry's key ties with it;
  // that place is where Insert would put it. False (nothing done) when the place's leaf no longer
  // has its entry count or the entry does not order between its neighbours there.
  bool InsertAt(TDUDKeyPath& place, const uint8_t* key, const uint8_t* value);
  // Removes the entry; false when there is none.
  bool Delete(const uint8_t* key, const uint8_t* value);
  // Removes the entry the path points at when its leaf still holds the value there (as
  // HoldsValue); false (nothing done) otherwise. The path's upper levels must still be the route
  // to that leaf: the path of a search made since the tree's last change.
  bool DeleteAt(TDUDKeyPath& path, const uint8_t* value);
  // From here on every search that ends on an entry (Find, FindFirstNotBelow, FindFirstAbove)
  // leaves its path in `found`.
  void RememberSearchesIn(TDUDFoundEntry& found) { found_ = &found; }
  // The path of the entry equal to {key, value}; false when there is none.
  bool Find(const uint8_t* key, const uint8_t* value, TDUDKeyPath& path);
  // The path of the first entry whose key is not below the key (value ignored); false when none.
  bool FindFirstNotBelow(const uint8_t* key, TDUDKeyPath& path);
  // The path of the first entry whose key is above the key (value ignored); false when none.
  bool FindFirstAbove(const uint8_t* key, TDUDKeyPath& path);
  bool First(TDUDKeyPath& path);
  bool Last(TDUDKeyPath& path);
  // Moves to the next or previous entry in order; false (path unchanged) at the end.
  bool Step(TDUDKeyPath& path, bool forwards);
  // From the path's entry towards the end of its leaf page (forwards) or its start, the first entry
  // whose value begins with a 16-bit little-endian count below `limit`; the path moves to it.
  // False (path unchanged) when none on that page does. A direct loop over the page: it serves
  // scans that may pass every entry of a leaf.
  bool FindValueBelowInLeaf(TDUDKeyPath& path, bool forwards, int32_t limit);
  // Whether the path's leaf still has the entry count the path gives and the value at its entry.
  bool HoldsValue(const TDUDKeyPath& path, const uint8_t* value);
  // The same for the key bytes at the path's entry.
  bool HoldsKey(const TDUDKeyPath& path, const uint8_t* key);
  enum class HeldStep { NotHeld, Moved, LeafEnd };
  // A step from an entry remembered earlier, under one pin of its leaf: NotHeld when the leaf no
  // longer holds the value there (as HoldsValue), LeafEnd (path unchanged) when the next entry in
  // the direction lies on another leaf, else Moved with the path at that entry and its value read.
  HeldStep StepFromHeldEntry(TDUDKeyPath& path, const uint8_t* value, bool forwards, uint8_t* nextValue);
  // The entry's key and value bytes.
  void ReadEntry(const TDUDKeyPath& path, uint8_t* key, uint8_t* value);
  // Replaces the entry's value (its place in the order must not change).
  void WriteValue(const TDUDKeyPath& path, const uint8_t* value);
  // Position in order, counted from 1.
  int64_t PositionOf(const TDUDKeyPath& path);
  // The path of the n-th entry (from 1); false when there are fewer entries.
  bool PathAtPosition(int64_t n, TDUDKeyPath& path);
  // The path that takes entry number entryNos[l] on level l, from the root down through `depth`
  // levels; false when the tree has another depth or a number lies beyond its page's entries.
  bool PathOfEntries(const int32_t* entryNos, size_t depth, TDUDKeyPath& path);
  int64_t EntryCount();
  // Frees every page but the root, which becomes an empty leaf.
  void Clear();
  // Frees every page, the root included.
  void Drop();
  // Walks the whole tree: order within and across pages, separators against their children,
  // links between neighbours, no page reached twice. Raises 20028, 20029, 20032 or 20033.
  void CheckIntegrity();
  // Every page number of the tree (for tests and space accounting).
  std::vector<int32_t> PageNumbers();

  int32_t RootPageNo() const { return root_; }

 private:
  class Pin;
  // Find without leaving the path in found_.
  bool Search(const uint8_t* key, const uint8_t* value, TDUDKeyPath& path);
  void NoteFound(const TDUDKeyPath& path);
  // Removes the leaf entry of a path known to point at one, then rebalances.
  void RemoveAt(TDUDKeyPath& path);
  bool Holds(Pin& leafPage, const TDUDKeyPathLevel& leaf, const uint8_t* value) const;
  int CompareEntries(const uint8_t* keyA, const uint8_t* valueA, const uint8_t* keyB, const uint8_t* valueB) const;
  // Whether the entry orders at or below {key, value} (exact = false) or below it (exact = true).
  bool OrdersBefore(const uint8_t* entryKey, const uint8_t* entryValue, const uint8_t* key, const uint8_t* value,
                    bool exact) const;
  // What the searches below return for the entry at the place they found when the search did not
  // compare that entry with the target (else -1, 0 or 1, as CompareEntries).
  static constexpr int kNotCompared = 2;
  // Descends to the leaf that holds the target's place; the leaf level's EntryNo is the position
  // after every entry that orders at or below {key, value} (exact = false) or of the first entry
  // not below it (exact = true; on the next leaf when the place ends a leaf).
  int Locate(const uint8_t* key, const uint8_t* value, bool exact, TDUDKeyPath& path);
  // Locate without moving to the next leaf.
  int Descend(const uint8_t* key, const uint8_t* value, bool exact, TDUDKeyPath& path);
  // The child of an internal page (the path's next level) that holds the target's place.
  int32_t ChooseChild(Pin& page, TDUDKeyPath& path, const uint8_t* key, const uint8_t* value, bool exact);
  // Whether the first entry from the start of the child at the probe's level orders before the
  // target (as OrdersBefore); false when no entry follows.
  bool ChildStartsBefore(TDUDKeyPath probe, size_t level, const uint8_t* key, const uint8_t* value, bool exact);
  // The first entry not below the key (includeEqual) or above it.
  bool FindFirstFrom(const uint8_t* key, bool includeEqual, TDUDKeyPath& path);
  int32_t LeafPosition(Pin& leaf, const uint8_t* key, const uint8_t* value, bool exact, int& atPosition);
  bool StepLeaf(TDUDKeyPath& path, bool forwards);
  void DescendEdge(TDUDKeyPath& path, size_t fromLevel, bool first);
  // The first or last entry of the tree, skipping empty leaves; false when there is none.
  bool Edge(TDUDKeyPath& path, bool first);
  // Inserts {key, value} at the position of the path's level (value: a leaf value or a 4-byte child).
  void InsertIntoLevel(TDUDKeyPath& path, size_t level, const uint8_t* key, const uint8_t* value, int32_t position);
  // Merges an underfull page of the path's level into a neighbour, upwards while that leaves the
  // parent underfull. True when the root lost an entry.
  bool Rebalance(TDUDKeyPath& path, size_t level);
  void CollapseRoot();
  void FixSeparatorAbove(const TDUDKeyPath& path, const uint8_t* firstKey);
  void CheckPage(int32_t pageNo, size_t depth, const uint8_t* lowerBound, std::vector<bool>& seen,
                 std::vector<std::vector<int32_t>>& levels);
  void CollectPages(int32_t pageNo, size_t depth, std::vector<int32_t>& pages);

  TDUDPageManager& pages_;
  int32_t session_;
  int32_t root_;
  uint16_t keySize_;
  int32_t leafValueSize_;
  KeyComparator compareKeys_;
  ValueComparator compareValues_;
  TDUDFoundEntry* found_ = nullptr;
};

}  // namespace dud
