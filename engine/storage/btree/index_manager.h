// A table's index definitions and the B-tree index objects opened for them. Permanent indexes live
// in the table's page manager, temporary ones in the temporary page manager.
#pragma once

#include <map>
#include <memory>

#include "engine/core/table_definitions.h"
#include "engine/storage/btree/btree_record_index.h"

namespace dud {

class TDUDTableData;

class TDUDBaseIndexManager {
 public:
  TDUDBaseIndexManager(TDUDTableData& table, TDUDPageManager& pages, TDUDPageManager& temporaryPages,
                       const TDUDIndexDefs& indexes);

  const TDUDIndexDefs& IndexDefs() const { return indexDefs_; }
  TDUDIndexDefs& IndexDefs() { return indexDefs_; }
  // The definition of an index by object id; an unknown id raises 20018.
  TDUDIndexDef& IndexByID(int32_t indexID);
  // The index object, opened on first use.
  TDUDBTreeRecordIndex& OpenIndex(int32_t indexID);

  // Creates every index's tree and fills it from the table.
  void BuildIndexes(int32_t sessionID);
  // Creates and fills the tree of a definition already in the list; a unique index over records
  // with equal keys raises 30321.
  void BuildIndex(int32_t sessionID, TDUDIndexDef& definition);
  // These take back their own changes to the indexes when one index fails, then re-raise.
  void InsertKeys(int32_t sessionID, const uint8_t* record, RecordID id);
  void RemoveKeys(int32_t sessionID, const uint8_t* record, RecordID id);
  // Before the record is written: removes the entries whose key changes; after: inserts them.
  void UpdateKeys(int32_t sessionID, const uint8_t* oldRecord, const uint8_t* newRecord, RecordID id, bool before);
  void ClearIndexes(int32_t sessionID);
  // Frees the index's pages and removes its definition.
  void DropIndex(int32_t sessionID, int32_t indexID);
  // Gives every index column naming the old field the new name.
  void RenameField(std::string_view oldName, const std::string& newName);

 private:
  // Applies an operation to every index in turn; when one fails, `undo` is applied to the ones
  // already done and the error re-raised. Both take (TDUDIndexDef&, TDUDBTreeRecordIndex&); a
  // template, not function objects, as it runs for every change of every record.
  template <class Apply, class Undo>
  void ForEachIndex(const Apply& apply, const Undo& undo);
  TDUDPageManager& PagesFor(const TDUDIndexDef& definition) const;
  bool KeysDiffer(TDUDBTreeRecordIndex& index, const uint8_t* a, const uint8_t* b) const;

  TDUDTableData& table_;
  TDUDPageManager& pages_;
  TDUDPageManager& temporaryPages_;
  TDUDIndexDefs indexDefs_;
  std::map<int32_t, std::unique_ptr<TDUDBTreeRecordIndex>> open_;
};

}  // namespace dud
