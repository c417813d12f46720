#include "engine/storage/btree/index_manager.h"

#include <cstring>

#include "engine/storage/tables/table_data.h"

namespace dud {

TDUDBaseIndexManager::TDUDBaseIndexManager(TDUDTableData& table, TDUDPageManager& pages,
                                           TDUDPageManager& temporaryPages, const TDUDIndexDefs& indexes)
    : table_(table), pages_(pages), temporaryPages_(temporaryPages), indexDefs_(indexes) {}

TDUDPageManager& TDUDBaseIndexManager::PagesFor(const TDUDIndexDef& definition) const {
  return definition.Temporary ? temporaryPages_ : pages_;
}

TDUDIndexDef& TDUDBaseIndexManager::IndexByID(int32_t indexID) {
  TDUDIndexDef* def = indexDefs_.FindByObjectID(indexID);
  if (def == nullptr) RaiseError(20018);
  return *def;
}

TDUDBTreeRecordIndex& TDUDBaseIndexManager::OpenIndex(int32_t indexID) {
  TDUDIndexDef& definition = IndexByID(indexID);
  auto& index = open_[indexID];
  // An index object follows its definition: reopened when the root moved (rebuilt or created).
  if (!index || index->Definition().RootPageNo != definition.RootPageNo)
    index = std::make_unique<TDUDBTreeRecordIndex>(table_, PagesFor(definition), definition);
  return *index;
}

void TDUDBaseIndexManager::BuildIndex(int32_t sessionID, TDUDIndexDef& definition) {
  auto index = std::make_unique<TDUDBTreeRecordIndex>(table_, PagesFor(definition), definition);
  index->CreateIndex(sessionID);
  definition.RootPageNo = index->Definition().RootPageNo;
  definition.ChangeCounter = table_.RecordManager() ? table_.RecordManager()->ChangeCounter() : 0;
  open_[definition.ObjectID] = std::move(index);
  if (!table_.RecordManager()) return;
  TDUDBTreeRecordIndex& built = *open_[definition.ObjectID];
  built.Fill(sessionID);
  if (!definition.Unique && !definition.Primary) return;
  // Every record must be the only one with its key.
  TDUDBaseRecordManager& records = *table_.RecordManager();
  std::vector<uint8_t> record(static_cast<size_t>(records.RecordSize()));
  TDUDRecordRequest request;
  request.Mode = grmNext;
  request.AtBOF = true;
  request.Buffer = record.data();
  for (records.GetRecord(sessionID, request); request.Result == grFound; records.GetRecord(sessionID, request))
    if (!built.IsUnique(sessionID, record.data(), request.ID)) RaiseError(30321, definition.Name);
}

void TDUDBaseIndexManager::BuildIndexes(int32_t sessionID) {
  for (int i = 0; i < indexDefs_.Count(); ++i) BuildIndex(sessionID, indexDefs_.Item(i));
}

template <class Apply, class Undo>
void TDUDBaseIndexManager::ForEachIndex(const Apply& apply, const Undo& undo) {
  int done = 0;
  try {
    for (; done < indexDefs_.Count(); ++done) {
      TDUDIndexDef& def = indexDefs_.Item(done);
      apply(def, OpenIndex(def.ObjectID));
    }
  } catch (const std::exception& failure) {
    // The operation takes back what it did to the earlier indexes before the error goes on. When
    // that fails too the indexes no longer match the records: the caller must learn it, so that
    // it drops the page changes (or the transaction) instead of keeping them.
    bool undone = true;
    for (int i = 0; i < done; ++i) {
      TDUDIndexDef& def = indexDefs_.Item(i);
      try {
        undo(def, OpenIndex(def.ObjectID));
      } catch (const std::exception&) {
        undone = false;
      }
    }
    if (!undone) RaiseError(31049, table_.TableName(), failure.what());
    throw;
  }
}

void TDUDBaseIndexManager::InsertKeys(int32_t sessionID, const uint8_t* record, RecordID id) {
  ForEachIndex(
      [&](TDUDIndexDef& def, TDUDBTreeRecordIndex& index) {
        index.InsertKey(sessionID, record, id);
        ++def.ChangeCounter;
      },
      [&](TDUDIndexDef&, TDUDBTreeRecordIndex& index) { index.DeleteKey(sessionID, record, id, 20027); });
}

void TDUDBaseIndexManager::RemoveKeys(int32_t sessionID, const uint8_t* record, RecordID id) {
  ForEachIndex(
      [&](TDUDIndexDef& def, TDUDBTreeRecordIndex& index) {
        index.DeleteKey(sessionID, record, id, 20027);
        ++def.ChangeCounter;
      },
      [&](TDUDIndexDef&, TDUDBTreeRecordIndex& index) { index.InsertKey(sessionID, record, id); });
}

bool TDUDBaseIndexManager::KeysDiffer(TDUDBTreeRecordIndex& index, const uint8_t* a, const uint8_t* b) const {
  const TDUDIndexKey& key = index.Key();
  const size_t size = static_cast<size_t>(key.FullKeySize());
  TDUDKeyBuffer fullA(size), fullB(size);
  key.BuildFull(a, fullA.data());
  key.BuildFull(b, fullB.data());
  // Bytes, not order: a key that only compares equal (case, collation) is still a different entry.
  return std::memcmp(fullA.data(), fullB.data(), size) != 0;
}

void TDUDBaseIndexManager::UpdateKeys(int32_t sessionID, const uint8_t* oldRecord, const uint8_t* newRecord,
                                      RecordID id, bool before) {
  // Before the record is written the changed entries go (read against the old record), after it
  // the new ones come (read against the new record).
  const uint8_t* goes = before ? oldRecord : newRecord;
  ForEachIndex(
      [&](TDUDIndexDef& def, TDUDBTreeRecordIndex& index) {
        if (!KeysDiffer(index, oldRecord, newRecord)) return;
        if (before) {
          index.DeleteKey(sessionID, goes, id, 20250);
        } else {
          index.InsertKey(sessionID, goes, id);
          ++def.ChangeCounter;
        }
      },
      [&](TDUDIndexDef&, TDUDBTreeRecordIndex& index) {
        if (!KeysDiffer(index, oldRecord, newRecord)) return;
        if (before)
          index.InsertKey(sessionID, goes, id);
        else
          index.DeleteKey(sessionID, goes, id, 20250);
      });
}

void TDUDBaseIndexManager::ClearIndexes(int32_t sessionID) {
  for (int i = 0; i < indexDefs_.Count(); ++i) OpenIndex(indexDefs_.Item(i).ObjectID).ClearIndex(sessionID);
}

void TDUDBaseIndexManager::DropIndex(int32_t sessionID, int32_t indexID) {
  TDUDIndexDef& def = IndexByID(indexID);
  if (def.RootPageNo >= 0) OpenIndex(indexID).DropIndex(sessionID);
  open_.erase(indexID);
  indexDefs_.Delete(indexDefs_.IndexOfObjectID(indexID));
}

void TDUDBaseIndexManager::RenameField(std::string_view oldName, const std::string& newName) {
  for (int i = 0; i < indexDefs_.Count(); ++i)
    for (TDUDIndexColumn& column : indexDefs_.Item(i).Columns)
      if (AsciiEqualIgnoringCase(column.FieldName, oldName)) column.FieldName = newName;
  // Index objects hold the column names they were opened with.
  open_.clear();
}

}  // namespace dud
