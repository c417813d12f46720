/*
 * Keeps a B-tree whose entries pair a key built from a record with a 6-byte value naming that
 * record, so entries with equal keys are still ordered by record. Each search makes a fresh
 * TDUDBTree through Tree or PrefixTree, and all of them share found_, so a delete right after a
 * search can reuse the search's path. IsUnique stores the insert place for a key no entry has, and
 * InsertKey reuses it while the session, treeChanges_, the page generation and the key still
 * match. Each change calls NoteTreeChange before writing, which voids both of these. GetRecord
 * walks in key order and uses the cursor's position cache to skip the search for its starting
 * record.
 */
#include "engine/storage/btree/btree_record_index.h"

#include <cstring>
#include <optional>

#include "engine/core/value_encoding.h"
#include "engine/storage/tables/table_data.h"

namespace dud {
namespace {

// 4 bytes of page number followed by 2 bytes of record number, both little-endian; this is the
// leaf value size passed to every tree.
constexpr int32_t kValueSize = 6;

// A leaf entry's value: the record's page number and record number.
struct EntryValue {
  explicit EntryValue(RecordID id) {
    StoreLE(bytes, id.PageNo);
    StoreLE(bytes + 4, id.RecordNo);
  }
  const uint8_t* data() const { return bytes; }
  uint8_t bytes[kValueSize];
};

// Reads back the layout EntryValue writes: an int32 page number at offset 0 and a uint16 record
// number at offset 4.
RecordID DecodeRecordID(const uint8_t* value) { return {LoadLE<int32_t>(value), LoadLE<uint16_t>(value + 4)}; }

// Orders values by page number, then by record number, so {5, 9} comes before {6, 0}. This makes
// entries with equal keys follow record order.
int CompareRecordIDValues(const uint8_t* a, const uint8_t* b) {
  const RecordID x = DecodeRecordID(a), y = DecodeRecordID(b);
  if (x.PageNo != y.PageNo) return x.PageNo < y.PageNo ? -1 : 1;
  return x.RecordNo < y.RecordNo ? -1 : x.RecordNo > y.RecordNo ? 1 : 0;
}

}  // namespace

TDUDBTreeRecordIndex::TDUDBTreeRecordIndex(TDUDTableData& table, TDUDPageManager& pages,
                                           const TDUDIndexDef& definition)
    : table_(table), pages_(pages), definition_(definition), key_(definition, table.FieldManager().Fields()) {
  // A page must hold at least four entries for splits to leave two on each side.
  const int32_t longest = (pages.DataSize() - 18) / 4 - kValueSize;
  if (key_.KeySize() > longest) RaiseError(20023, key_.KeySize(), longest);
}

bool TDUDBTreeRecordIndex::ReadRecord(int32_t sessionID, RecordID id, std::vector<uint8_t>& record) {
  TDUDBaseRecordManager& records = *table_.RecordManager();
  // The buffer is resized to the record size before the read, so callers may pass an empty vector.
  record.resize(static_cast<size_t>(records.RecordSize()));
  TDUDRecordRequest request;
  request.Mode = grmCurrent;
  request.ID = id;
  request.Buffer = record.data();
  records.GetRecord(sessionID, request);
  return request.Result == grFound;
}

bool TDUDBTreeRecordIndex::ReadFullKey(int32_t sessionID, RecordID id, std::vector<uint8_t>& full) {
  std::vector<uint8_t> record;
  if (!ReadRecord(sessionID, id, record)) return false;
  full.resize(static_cast<size_t>(key_.FullKeySize()));
  key_.BuildFull(record.data(), full.data());
  return true;
}

int TDUDBTreeRecordIndex::CompareWithRecords(int32_t sessionID, const uint8_t* keyA, const uint8_t* valueA,
                                             const uint8_t* keyB, const uint8_t* valueB) {
  bool truncatedTie = false;
  const int c = key_.Compare(keyA, keyB, -1, truncatedTie);
  // A plain key result stands unless the keys tie only on a truncated part and both values are
  // given.
  if (c != 0 || !truncatedTie || valueA == nullptr || valueB == nullptr) return c;
  // An entry met by the search for itself: one record has one full key.
  if (std::memcmp(valueA, valueB, kValueSize) == 0) return 0;
  // The stored keys tie on a truncated part: the records decide.
  const RecordID idB = DecodeRecordID(valueB);
  const int64_t changeCounter = table_.RecordManager()->ChangeCounter();
  const uint64_t pageGeneration = pages_.ChangeGeneration();
  SearchedFullKey& searched = searched_;
  // A search compares many entries against the same B record, so its full key is rebuilt only when
  // the session, the record, the records' change counter or the page generation differ.
  if (searched.sessionID != sessionID || searched.id != idB || searched.changeCounter != changeCounter ||
      searched.pageGeneration != pageGeneration) {
    searched.found = ReadFullKey(sessionID, idB, searched.key);
    searched.sessionID = sessionID;
    searched.id = idB;
    searched.changeCounter = changeCounter;
    searched.pageGeneration = pageGeneration;
  }
  // If either record cannot be read, the two entries compare equal.
  if (!searched.found || !ReadFullKey(sessionID, DecodeRecordID(valueA), fullA_)) return 0;
  return key_.CompareFull(fullA_.data(), searched.key.data());
}

int TDUDBTreeRecordIndex::CompareRecordKeys(const uint8_t* record, const uint8_t* key, int columns) const {
  std::vector<uint8_t> a(static_cast<size_t>(key_.FullKeySize())), b(a.size());
  key_.BuildFull(record, a.data());
  key_.BuildFull(key, b.data());
  // A column count of 0 or less becomes -1, which compares every column.
  return key_.CompareFull(a.data(), b.data(), columns <= 0 ? -1 : columns);
}

int32_t TDUDBTreeRecordIndex::RootPageNo() const {
  if (definition_.RootPageNo < 0) RaiseError(20119);
  return definition_.RootPageNo;
}

TDUDBTree TDUDBTreeRecordIndex::Tree(int32_t sessionID) {
  // The tree passes the context pointer and sessionID back to the callback as its first two
  // arguments.
  TDUDBTree::KeyComparator compare{
      [](void* index, int32_t session, const uint8_t* a, const uint8_t* va, const uint8_t* b, const uint8_t* vb) {
        return static_cast<TDUDBTreeRecordIndex*>(index)->CompareWithRecords(session, a, va, b, vb);
      },
      this, sessionID};
  // A single ascending int32 key uses a plain integer comparison that never reads records.
  if (key_.IsSingleAscendingInt32())
    compare.function = [](void*, int32_t, const uint8_t* a, const uint8_t*, const uint8_t* b, const uint8_t*) {
      return TDUDIndexKey::CompareSingleInt32(a, b);
    };
  // RootPageNo raises 20119 when the index has no root page.
  TDUDBTree tree(pages_, sessionID, RootPageNo(), key_.KeySize(), kValueSize, compare, CompareRecordIDValues);
  tree.RememberSearchesIn(found_);
  return tree;
}

RecordID TDUDBTreeRecordIndex::EntryRecordID(TDUDBTree& tree, const TDUDKeyPath& path) {
  uint8_t value[kValueSize];
  // A null key buffer reads only the entry's value.
  tree.ReadEntry(path, nullptr, value);
  return DecodeRecordID(value);
}

void TDUDBTreeRecordIndex::CreateIndex(int32_t sessionID) {
  NoteTreeChange();
  definition_.RootPageNo = TDUDBTree::CreateRoot(pages_, sessionID, key_.KeySize(), kValueSize);
}

void TDUDBTreeRecordIndex::Fill(int32_t sessionID) {
  TDUDBaseRecordManager& records = *table_.RecordManager();
  std::vector<uint8_t> record(static_cast<size_t>(records.RecordSize()));
  TDUDRecordRequest request;
  // Reads the records one after another from the start; the loop ends at the first result other
  // than grFound.
  request.Mode = grmNext;
  request.AtBOF = true;
  request.Buffer = record.data();
  for (;;) {
    records.GetRecord(sessionID, request);
    if (request.Result != grFound) break;
    InsertKey(sessionID, record.data(), request.ID);
  }
}

void TDUDBTreeRecordIndex::DropIndex(int32_t sessionID) {
  NoteTreeChange();
  Tree(sessionID).Drop();
  // With -1 stored, any later Tree call raises 20119 until CreateIndex runs again.
  definition_.RootPageNo = -1;
}

void TDUDBTreeRecordIndex::ClearIndex(int32_t sessionID) {
  NoteTreeChange();
  Tree(sessionID).Clear();
}

void TDUDBTreeRecordIndex::InsertKey(int32_t sessionID, const uint8_t* record, RecordID id) {
  TDUDKeyBuffer key(key_.KeySize());
  key_.Build(record, key.data());
  TDUDBTree tree = Tree(sessionID);
  const EntryValue value(id);
  // This must be checked before NoteTreeChange, because that call bumps treeChanges_ and so voids
  // the place.
  const bool placeKnown = KnowsPlaceOf(sessionID, key.data());
  NoteTreeChange();
  // InsertAt refuses a place that no longer fits the leaf; the full descent of Insert then places
  // the key.
  if (!placeKnown || !tree.InsertAt(place_.path, key.data(), value.data())) tree.Insert(key.data(), value.data());
}

bool TDUDBTreeRecordIndex::KnowsPlaceOf(int32_t sessionID, const uint8_t* key) const {
  // An empty place_.key means no place was stored. The memcmp covers place_.key.size() bytes,
  // which is the key size at the time it was stored.
  return place_.sessionID == sessionID && place_.treeChanges == treeChanges_ &&
         place_.pageGeneration == pages_.ChangeGeneration() && !place_.key.empty() &&
         std::memcmp(place_.key.data(), key, place_.key.size()) == 0;
}

void TDUDBTreeRecordIndex::DeleteKey(int32_t sessionID, const uint8_t* record, RecordID id, int32_t missingCode) {
  // This is read before NoteTreeChange, which forgets found_.
  const bool foundKnown = found_.IsCurrent(sessionID, pages_);
  NoteTreeChange();
  TDUDBTree tree = Tree(sessionID);
  const EntryValue value(id);
  // A record is mostly deleted right after a search found it: its entry is where that ended
  // (forgetting the search above keeps its path readable).
  if (foundKnown && tree.DeleteAt(found_.Path, value.data())) return;
  TDUDKeyBuffer key(key_.KeySize());
  key_.Build(record, key.data());
  if (tree.Delete(key.data(), value.data())) return;
  // Any missingCode other than 20027 raises 20250.
  if (missingCode == 20027) RaiseError(20027);
  RaiseError(20250);
}

void TDUDBTreeRecordIndex::GetRecord(int32_t sessionID, TDUDRecordRequest& request, TDUDIndexPositionCache& cache) {
  if (request.Mode == grmCurrent) RaiseError(20053);
  const bool forwards = request.Mode == grmNext;
  TDUDBTree tree = Tree(sessionID);
  TDUDKeyPath path;
  const bool fromEnd = request.AtBOF || request.AtEOF;
  bool found;
  std::optional<RecordID> entryID;  // known when the step read it
  if (fromEnd) {
    const bool fromStart = request.AtBOF;
    cache.Invalidate();
    // Only forwards from BOF or backwards from EOF can find an entry. Forwards from EOF sets found
    // to false, so the request ends at grEOF.
    found = fromStart == forwards && (forwards ? tree.First(path) : tree.Last(path));
  } else {
    // A walk in key order mostly steps within a leaf: checking the cached place, stepping and
    // reading the next entry then cost one pin of the leaf.
    const EntryValue value(request.ID);
    uint8_t next[kValueSize];
    TDUDBTree::HeldStep step = TDUDBTree::HeldStep::NotHeld;
    if (CacheMatches(cache, request.ID)) {
      path = cache.Path;
      // StepFromHeldEntry returns Moved with the neighbour's value in next, LeafEnd when the path
      // is still right but the step leaves the leaf, or NotHeld.
      step = tree.StepFromHeldEntry(path, value.data(), forwards, next);
    }
    // The cache stays invalid until Remember at the end, so a raise in between never leaves a
    // stale position in it.
    cache.Invalidate();
    if (step == TDUDBTree::HeldStep::Moved) {
      found = true;
      entryID = DecodeRecordID(next);
    } else {
      // After LeafEnd the path is still good and Step crosses to the next leaf. After NotHeld the
      // entry has to be searched for, and a record that is gone gives grNotFound.
      if (step == TDUDBTree::HeldStep::NotHeld && !SearchEntry(sessionID, request.ID, tree, path)) {
        request.Result = grNotFound;
        return;
      }
      found = tree.Step(path, forwards);
    }
  }
  if (!found) {
    request.Result = forwards ? grEOF : grBOF;
    // The request is left before the first or after the last record, depending on the direction,
    // so a later call can start from that end.
    request.AtEOF = forwards;
    request.AtBOF = !forwards;
    return;
  }
  // A Moved step has already read the value, which saves reading the entry a second time.
  const RecordID id = ReadRecordOfEntry(sessionID, entryID ? *entryID : EntryRecordID(tree, path), request.Buffer);
  request.ID = id;
  request.AtBOF = request.AtEOF = false;
  request.Result = grFound;
  Remember(cache, id, path);
}

RecordID TDUDBTreeRecordIndex::ReadEntryRecord(int32_t sessionID, TDUDBTree& tree, const TDUDKeyPath& path,
                                               uint8_t* buffer) {
  return ReadRecordOfEntry(sessionID, EntryRecordID(tree, path), buffer);
}

RecordID TDUDBTreeRecordIndex::ReadRecordOfEntry(int32_t sessionID, RecordID entryID, uint8_t* buffer) {
  TDUDRecordRequest read;
  read.Mode = grmCurrent;
  read.ID = entryID;
  read.Buffer = buffer;
  table_.RecordManager()->GetRecord(sessionID, read);
  if (read.Result != grFound) RaiseError(20170);
  return read.ID;
}

bool TDUDBTreeRecordIndex::CacheMatches(const TDUDIndexPositionCache& cache, RecordID id) const {
  return cache.Matches(definition_.ObjectID, id, table_.RecordManager()->ChangeCounter(), pages_.ChangeGeneration());
}

bool TDUDBTreeRecordIndex::FindEntry(int32_t sessionID, RecordID id, TDUDIndexPositionCache& cache, TDUDBTree& tree,
                                     TDUDKeyPath& path) {
  // A matching cache is not enough: the leaf must still hold this record's value at the cached
  // path.
  const bool cached = CacheMatches(cache, id) && tree.HoldsValue(cache.Path, EntryValue(id).data());
  // Only a completed move makes the cache valid again.
  cache.Invalidate();
  if (cached) {
    path = cache.Path;
    return true;
  }
  return SearchEntry(sessionID, id, tree, path);
}

bool TDUDBTreeRecordIndex::SearchEntry(int32_t sessionID, RecordID id, TDUDBTree& tree, TDUDKeyPath& path) {
  std::vector<uint8_t> current;
  // The key is built from the record as stored now, so a record that is gone makes the search
  // fail.
  if (!ReadRecord(sessionID, id, current)) return false;
  TDUDKeyBuffer key(key_.KeySize());
  key_.Build(current.data(), key.data());
  return tree.Find(key.data(), EntryValue(id).data(), path);
}

void TDUDBTreeRecordIndex::Remember(TDUDIndexPositionCache& cache, RecordID id, const TDUDKeyPath& path) {
  cache.Path = path;
  cache.IndexID = definition_.ObjectID;
  cache.ID = id;
  cache.ChangeCounter = table_.RecordManager()->ChangeCounter();
  cache.PageGeneration = pages_.ChangeGeneration();
}

TDUDBTree TDUDBTreeRecordIndex::PrefixTree(int32_t sessionID, int columns) {
  // The callback's int argument carries the column count instead of a session. Both values are
  // ignored, so records are never read and truncated ties compare equal.
  const int count = columns <= 0 ? -1 : columns;
  const TDUDBTree::KeyComparator compare{
      [](void* key, int32_t columnCount, const uint8_t* a, const uint8_t*, const uint8_t* b, const uint8_t*) {
        bool truncatedTie = false;
        return static_cast<const TDUDIndexKey*>(key)->Compare(a, b, columnCount, truncatedTie);
      },
      &key_, count};
  TDUDBTree tree(pages_, sessionID, RootPageNo(), key_.KeySize(), kValueSize, compare, CompareRecordIDValues);
  tree.RememberSearchesIn(found_);
  return tree;
}

int64_t TDUDBTreeRecordIndex::GetRecNo(int32_t sessionID, const uint8_t* record, RecordID id) {
  TDUDKeyBuffer key(key_.KeySize());
  key_.Build(record, key.data());
  TDUDBTree tree = Tree(sessionID);
  TDUDKeyPath path;
  // Finds the exact entry by key and value; PositionOf then gives its 1-based position.
  if (!tree.Find(key.data(), EntryValue(id).data(), path)) return -1;
  return tree.PositionOf(path);
}

RecordID TDUDBTreeRecordIndex::SetRecNo(int32_t sessionID, int64_t n) {
  TDUDBTree tree = Tree(sessionID);
  TDUDKeyPath path;
  // First fails only on an empty tree. PathAtPosition refuses 0 and any position past the last
  // entry.
  if (!tree.First(path)) RaiseError(20074);
  if (!tree.PathAtPosition(n, path)) RaiseError(20075);
  uint8_t value[kValueSize];
  tree.ReadEntry(path, nullptr, value);
  return DecodeRecordID(value);
}

int64_t TDUDBTreeRecordIndex::EntryCount(int32_t sessionID) { return Tree(sessionID).EntryCount(); }

bool TDUDBTreeRecordIndex::IsUnique(int32_t sessionID, const uint8_t* record, RecordID self) {
  // Any key is unique on an index that is neither unique nor primary.
  if (!definition_.Unique && !definition_.Primary) return true;
  TDUDKeyBuffer key(key_.KeySize()), entryKey(key_.KeySize());
  key_.Build(record, key.data());
  TDUDBTree tree = Tree(sessionID);
  TDUDKeyPath place;
  tree.LocateKey(key.data(), place);
  TDUDKeyPath path = place;
  // A place at the end of a leaf holds no entry, so the check steps to the next leaf. path is a
  // copy, so place stays the insert position.
  const bool entryFollows = path.Leaf().EntryNo < path.Leaf().EntryCount || tree.Step(path, true);
  // No entry has the key: the place is where an insert of the key goes, kept for it.
  auto keepPlace = [&] {
    place_.sessionID = sessionID;
    place_.treeChanges = treeChanges_;
    place_.pageGeneration = pages_.ChangeGeneration();
    place_.key.assign(key.data(), key.data() + key_.KeySize());
    place_.path = place;
    return true;
  };
  if (!entryFollows) return keepPlace();
  // Full keys only for entries that tie on a truncated part.
  std::vector<uint8_t> full, otherFull, other;
  uint8_t value[kValueSize];
  bool first = true;
  do {
    tree.ReadEntry(path, entryKey.data(), value);
    bool truncatedTie = false;
    // A different key at the first entry means no entry has this key, so the place is kept for the
    // insert. A different key later means the run of equal keys ended with no duplicate.
    if (key_.Compare(entryKey.data(), key.data(), -1, truncatedTie) != 0) return first ? keepPlace() : true;
    first = false;
    const RecordID id = DecodeRecordID(value);
    if (id == self) continue;
    // Without a truncated tie the keys are equal in full, so another record already has this key.
    if (!truncatedTie) return false;
    // A record that cannot be read is skipped. The new record's full key is built only once, at
    // the first truncated tie that needs it.
    if (ReadRecord(sessionID, id, other)) {
      if (full.empty()) {
        full.resize(static_cast<size_t>(key_.FullKeySize()));
        otherFull.resize(full.size());
        key_.BuildFull(record, full.data());
      }
      key_.BuildFull(other.data(), otherFull.data());
      if (key_.CompareFull(otherFull.data(), full.data()) == 0) return false;
    }
  } while (tree.Step(path, true));
  return true;
}

void TDUDBTreeRecordIndex::CheckIntegrity(int32_t sessionID) { Tree(sessionID).CheckIntegrity(); }

}  // namespace dud
