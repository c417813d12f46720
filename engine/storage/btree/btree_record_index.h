// A record index: a B-tree of {key, RecordID} entries over one table's records, in key order with
// the RecordID breaking ties. Keys whose truncated parts tie are ordered by reading both records
// and comparing their full keys.
#pragma once

#include <memory>
#include <vector>

#include "engine/storage/btree/btree.h"
#include "engine/storage/btree/index_key.h"
#include "engine/storage/records/record_manager.h"
#include "engine/storage/search/index_position_cache.h"

namespace dud {

class TDUDTableData;

class TDUDBTreeRecordIndex {
 public:
  // Opens the index of the definition (its root page must exist unless CreateIndex follows).
  TDUDBTreeRecordIndex(TDUDTableData& table, TDUDPageManager& pages, const TDUDIndexDef& definition);

  const TDUDIndexDef& Definition() const { return definition_; }
  const TDUDIndexKey& Key() const { return key_; }
  TDUDPageManager& Pages() const { return pages_; }

  // A new root leaf for the session; the definition takes its page number.
  void CreateIndex(int32_t sessionID);
  // Inserts the key of every record of the table, read in physical order.
  void Fill(int32_t sessionID);
  void DropIndex(int32_t sessionID);
  void ClearIndex(int32_t sessionID);

  void InsertKey(int32_t sessionID, const uint8_t* record, RecordID id);
  // Raises `missingCode` (20027 or 20250) when the entry is not there.
  void DeleteKey(int32_t sessionID, const uint8_t* record, RecordID id, int32_t missingCode);

  // Next or prior record in key order from the request's record (or from an end when the request
  // is before the first or after the last record); the record is read into the request's buffer.
  // The cursor's position cache saves the search for the request's record when it is still valid,
  // and takes the new position.
  void GetRecord(int32_t sessionID, TDUDRecordRequest& request, TDUDIndexPositionCache& cache);
  // 1-based position of the record, -1 when its entry is not found.
  int64_t GetRecNo(int32_t sessionID, const uint8_t* record, RecordID id);
  // The record at position n; raises 20074 for an empty index and 20075 beyond the last entry.
  RecordID SetRecNo(int32_t sessionID, int64_t n);
  int64_t EntryCount(int32_t sessionID);
  // False when a unique or primary index already holds another record with an equal key.
  bool IsUnique(int32_t sessionID, const uint8_t* record, RecordID self);
  void CheckIntegrity(int32_t sessionID);

  // The record's key against a search key (another record image holding the key values) over
  // the first `columns` columns (all when 0 or less), on full values: -1, 0 or 1.
  int CompareRecordKeys(const uint8_t* record, const uint8_t* key, int columns) const;

  // The tree for key and range searches of the session (keys built with Key()).
  TDUDBTree Tree(int32_t sessionID);
  // The record of the leaf entry the path points at.
  static RecordID EntryRecordID(TDUDBTree& tree, const TDUDKeyPath& path);
  // Reads the record of the path's entry into the buffer (may be absent); an entry whose record
  // is missing raises 20170.
  RecordID ReadEntryRecord(int32_t sessionID, TDUDBTree& tree, const TDUDKeyPath& path, uint8_t* buffer);
  // A view of the tree for searches on its first `columns` columns (all when 0): a key compares
  // equal to every entry that agrees with it on those columns, and to entries that tie with it on
  // a truncated part (only the records can decide those).
  TDUDBTree PrefixTree(int32_t sessionID, int columns);
  // The path of the record's entry: the cached one when it still points there, else searched by
  // the record's key. False when the record or its entry is gone.
  bool FindEntry(int32_t sessionID, RecordID id, TDUDIndexPositionCache& cache, TDUDBTree& tree, TDUDKeyPath& path);
  // Makes the cache point at the record's entry.
  void Remember(TDUDIndexPositionCache& cache, RecordID id, const TDUDKeyPath& path);

 private:
  // The root page; raises 20119 for an index without one.
  int32_t RootPageNo() const;
  // The full key of a record that a search looks for. Every comparison of the search that reaches
  // the records needs it, so it is built once and kept while the session sees the same records:
  // neither the table's records nor any page changed since.
  struct SearchedFullKey {
    int32_t sessionID = -1;
    RecordID id;
    int64_t changeCounter = -1;  // none built yet
    uint64_t pageGeneration = 0;
    bool found = false;
    std::vector<uint8_t> key;
  };

  // Every change this object makes to the tree goes through here first.
  void NoteTreeChange() {
    ++treeChanges_;
    found_.Forget();
  }
  // Whether place_ holds the place of the key for the session and the tree as it is now.
  bool KnowsPlaceOf(int32_t sessionID, const uint8_t* key) const;
  bool ReadRecord(int32_t sessionID, RecordID id, std::vector<uint8_t>& record);
  // Reads the record an entry names into the buffer (may be absent); a missing one raises 20170.
  RecordID ReadRecordOfEntry(int32_t sessionID, RecordID entryID, uint8_t* buffer);
  // Whether the cache was computed for this index and record on the pages and records as they are.
  bool CacheMatches(const TDUDIndexPositionCache& cache, RecordID id) const;
  // The path of the record's entry, searched by the record's key; false when the record or its
  // entry is gone.
  bool SearchEntry(int32_t sessionID, RecordID id, TDUDBTree& tree, TDUDKeyPath& path);
  // Builds the full key of the stored record; false when the record is missing.
  bool ReadFullKey(int32_t sessionID, RecordID id, std::vector<uint8_t>& full);
  // Orders two entries; keys that tie on a truncated part are decided by the records' full keys,
  // the B side (the searched one) taken from the search's `searched`.
  int CompareWithRecords(int32_t sessionID, const uint8_t* keyA, const uint8_t* valueA, const uint8_t* keyB,
                         const uint8_t* valueB);

  TDUDTableData& table_;
  TDUDPageManager& pages_;
  TDUDIndexDef definition_;
  TDUDIndexKey key_;
  // Kept here rather than per tree: trees are made for every search, and sharing the key between
  // a tree's copies would cost an allocation each time.
  SearchedFullKey searched_;
  // Grows with every change this object makes to the tree.
  uint64_t treeChanges_ = 0;
  // The place IsUnique found for a key no entry has. A unique key is checked before it is
  // inserted, so the insert takes the place from here rather than descending again; it is valid
  // while the session, this object's changes, the pages' change generation and the key are the
  // ones it was found at (the record's own insert in between touches only record pages).
  struct InsertPlace {
    int32_t sessionID = -1;
    uint64_t treeChanges = 0;
    uint64_t pageGeneration = 0;
    std::vector<uint8_t> key;  // empty: none found yet
    TDUDKeyPath path;
  };
  InsertPlace place_;
  // Where the last search of a tree of this object ended on an entry, for a delete that follows.
  TDUDFoundEntry found_;
  std::vector<uint8_t> fullA_;
};

}  // namespace dud
