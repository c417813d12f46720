/*
 * Keeps one B-tree entry per page, keyed by the page number stored little-endian in 4 bytes and
 * carrying a 2-byte little-endian record count. Every method builds a short-lived tree through
 * Tree, which refuses a rootless index and hands the tree lastFound_ so that its searches store
 * where they ended. AddOne and SetCount reuse that remembered leaf entry through FindRemembered
 * and WriteRemembered before they search again. CountBefore and PageOfRecord walk the entries in
 * page order from the first one, summing counts.
 */
#include "engine/storage/btree/record_page_index.h"

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"

namespace dud {
namespace {

constexpr uint16_t kKeySize = 4;
constexpr int32_t kValueSize = 2;

// Orders entries by the signed page number in the first 4 key bytes; the other arguments are
// unused.
int ComparePageNumbers(void*, int32_t, const uint8_t* a, const uint8_t*, const uint8_t* b, const uint8_t*) {
  const int32_t x = LoadLE<int32_t>(a), y = LoadLE<int32_t>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

TDUDBTreeRecordPageIndex::TDUDBTreeRecordPageIndex(TDUDPageManager& pages, int32_t rootPageNo)
    : pages_(pages), root_(rootPageNo) {}

TDUDBTree TDUDBTreeRecordPageIndex::Tree(int32_t sessionID, int32_t code) {
  // A rootless index (root_ -1, as after Drop) raises the caller's code when it is 20110 or 20111
  // and 20118 otherwise, so FindPageWithRoom and AddOne report their own error.
  if (root_ < 0) {
    if (code == 20110) RaiseError(20110);
    if (code == 20111) RaiseError(20111);
    RaiseError(20118);
  }
  // Page numbers are unique keys: values never break ties.
  TDUDBTree tree(pages_, sessionID, root_, kKeySize, kValueSize, {ComparePageNumbers},
                 [](const uint8_t*, const uint8_t*) { return 0; });
  // Searches on this tree leave their final path in lastFound_, which FindRemembered and
  // WriteRemembered read.
  tree.RememberSearchesIn(lastFound_);
  return tree;
}

// Exact search by page number; on success the path points at the page's entry.
bool TDUDBTreeRecordPageIndex::Locate(TDUDBTree& tree, int32_t pageNo, TDUDKeyPath& path) {
  uint8_t key[kKeySize];
  StoreLE(key, pageNo);
  return tree.Find(key, nullptr, path);
}

void TDUDBTreeRecordPageIndex::CreateRoot(int32_t sessionID) {
  root_ = TDUDBTree::CreateRoot(pages_, sessionID, kKeySize, kValueSize);
}

void TDUDBTreeRecordPageIndex::Clear(int32_t sessionID) { Tree(sessionID, 20118).Clear(); }

void TDUDBTreeRecordPageIndex::Drop(int32_t sessionID) {
  Tree(sessionID, 20118).Drop();
  // Leaves the index rootless, so every later call except CreateRoot raises through Tree.
  root_ = -1;
}

int32_t TDUDBTreeRecordPageIndex::FindPageWithRoom(int32_t sessionID, int32_t capacity) {
  TDUDBTree tree = Tree(sessionID, 20110);
  uint8_t key[kKeySize];
  // The last leaf is tried first, from its last entry backwards (fromEnd true passes forwards
  // false), then the first leaf from its first entry forwards; an empty tree returns -1 at once.
  for (bool fromEnd : {true, false}) {
    TDUDKeyPath path;
    if (!(fromEnd ? tree.Last(path) : tree.First(path))) return -1;
    // No entry of this leaf is below capacity: try the other edge.
    if (!tree.FindValueBelowInLeaf(path, !fromEnd, capacity)) continue;
    tree.ReadEntry(path, key, nullptr);
    return LoadLE<int32_t>(key);
  }
  return -1;
}

bool TDUDBTreeRecordPageIndex::FindRemembered(TDUDBTree& tree, int32_t sessionID, const uint8_t* key) {
  // The remembered path is reused only when IsCurrent accepts it for this session and page manager
  // and its leaf entry still holds this key; otherwise it is dropped and a full search refills it.
  if (lastFound_.IsCurrent(sessionID, pages_) && tree.HoldsKey(lastFound_.Path, key)) return true;
  lastFound_.Forget();
  TDUDKeyPath path;
  return tree.Find(key, nullptr, path);  // leaves the path in lastFound_
}

void TDUDBTreeRecordPageIndex::WriteRemembered(TDUDBTree& tree, const uint8_t* value) {
  tree.WriteValue(lastFound_.Path, value);
  // Re-stamps lastFound_ with the change generation reached after this write, keeping the
  // remembered path in step with its own change.
  lastFound_.PageGeneration = pages_.ChangeGeneration();
}

int32_t TDUDBTreeRecordPageIndex::AddOne(int32_t sessionID, int32_t pageNo, int32_t capacity) {
  TDUDBTree tree = Tree(sessionID, 20111);
  uint8_t key[kKeySize], value[kValueSize];
  StoreLE(key, pageNo);
  // A page without an entry is inserted with count 1; otherwise the count is read from the
  // remembered entry and rewritten in place.
  if (!FindRemembered(tree, sessionID, key)) {
    StoreLE<uint16_t>(value, 1);
    tree.Insert(key, value);
    return 1;
  }
  tree.ReadEntry(lastFound_.Path, nullptr, value);
  const uint16_t count = LoadLE<uint16_t>(value);
  // Example: capacity 5 and a stored count of 4 writes and returns 5; a stored 5 raises before
  // anything is written.
  if (count >= capacity) RaiseError(20106);
  StoreLE<uint16_t>(value, static_cast<uint16_t>(count + 1));
  WriteRemembered(tree, value);
  return count + 1;
}

void TDUDBTreeRecordPageIndex::SetCount(int32_t sessionID, int32_t pageNo, int32_t count) {
  TDUDBTree tree = Tree(sessionID, 20118);
  uint8_t key[kKeySize], value[kValueSize];
  StoreLE(key, pageNo);
  const bool present = FindRemembered(tree, sessionID, key);
  // A count of zero or less deletes the entry, raising 20112 when there is none; lastFound_ is
  // forgotten first because its path points at the entry being deleted.
  if (count <= 0) {
    if (!present) RaiseError(20112);
    lastFound_.Forget();
    tree.Delete(key, nullptr);
    return;
  }
  // The count is stored as uint16_t, so the cast keeps its low 16 bits.
  StoreLE<uint16_t>(value, static_cast<uint16_t>(count));
  if (present)
    WriteRemembered(tree, value);
  else
    tree.Insert(key, value);
}

// An empty result means the page has no entry, which by the index's rule means it holds no
// records.
std::optional<int32_t> TDUDBTreeRecordPageIndex::Count(int32_t sessionID, int32_t pageNo) {
  TDUDBTree tree = Tree(sessionID, 20118);
  TDUDKeyPath path;
  if (!Locate(tree, pageNo, path)) return std::nullopt;
  uint8_t value[kValueSize];
  tree.ReadEntry(path, nullptr, value);
  return LoadLE<uint16_t>(value);
}

// Page number of the first or last entry; -1 for an empty index.
int32_t TDUDBTreeRecordPageIndex::EdgePage(int32_t sessionID, bool first) {
  TDUDBTree tree = Tree(sessionID, 20118);
  TDUDKeyPath path;
  uint8_t key[kKeySize];
  if (!(first ? tree.First(path) : tree.Last(path))) return -1;
  tree.ReadEntry(path, key, nullptr);
  return LoadLE<int32_t>(key);
}

// The given page must have an entry: its absence raises 20104 when stepping forwards and 20105
// backwards. Stepping past either end returns -1.
int32_t TDUDBTreeRecordPageIndex::NeighbourPage(int32_t sessionID, int32_t pageNo, bool forwards) {
  TDUDBTree tree = Tree(sessionID, 20118);
  TDUDKeyPath path;
  if (!Locate(tree, pageNo, path)) {
    if (forwards) RaiseError(20104);
    RaiseError(20105);
  }
  if (!tree.Step(path, forwards)) return -1;
  uint8_t key[kKeySize];
  tree.ReadEntry(path, key, nullptr);
  return LoadLE<int32_t>(key);
}

// Walks from the first entry, adding counts until the first page number not below pageNo. Example:
// counts {page 3: 10, page 7: 4, page 9: 6} and pageNo 9 give 14; pageNo 8 also gives 14, since
// the page itself needs no entry.
int64_t TDUDBTreeRecordPageIndex::CountBefore(int32_t sessionID, int32_t pageNo) {
  TDUDBTree tree = Tree(sessionID, 20118);
  TDUDKeyPath path;
  int64_t total = 0;
  uint8_t key[kKeySize], value[kValueSize];
  if (!tree.First(path)) return 0;
  do {
    tree.ReadEntry(path, key, value);
    if (LoadLE<int32_t>(key) >= pageNo) break;
    total += LoadLE<uint16_t>(value);
  } while (tree.Step(path, true));
  return total;
}

// Walks entries, summing counts until the running total reaches n. Example: counts {page 3: 10,
// page 7: 4} and n 12: page 3 gives 0 + 10 < 12, page 7 gives 14 ≥ 12, so (7, 10). An n below 1 or
// above the total gives nothing.
std::optional<std::pair<int32_t, int64_t>> TDUDBTreeRecordPageIndex::PageOfRecord(int32_t sessionID, int64_t n) {
  TDUDBTree tree = Tree(sessionID, 20118);
  TDUDKeyPath path;
  int64_t before = 0;
  uint8_t key[kKeySize], value[kValueSize];
  if (n < 1 || !tree.First(path)) return std::nullopt;
  do {
    tree.ReadEntry(path, key, value);
    const uint16_t count = LoadLE<uint16_t>(value);
    if (before + count >= n) return std::make_pair(LoadLE<int32_t>(key), before);
    before += count;
  } while (tree.Step(path, true));
  return std::nullopt;
}

}  // namespace dud
