/*
 * Turns one stored table into an operator. The constructor opens a table dataset and makes its
 * visible fields output columns. Open gives the dataset the operator's filter and sort order, and
 * records which access the record search chose. EnsureOpen, LockForReading and ReleaseReadLock
 * serve the tree-wide read locks. They share the `holdsReadLock_` flag with the destructor.
 */
#include "engine/sql/ops/ao_table.h"

#include "engine/core/errors.h"
#include "engine/storage/tables/table_data.h"

namespace dud {

TDUDAOTable::TDUDAOTable(std::string sessionName, std::string databaseName, std::string tableName,
                         std::string alias)
    : TDUDAO(std::move(sessionName)),
      databaseName_(std::move(databaseName)),
      tableName_(std::move(tableName)),
      alias_(alias.empty() ? tableName_ : std::move(alias)) {
  // ReadColumns reads the field definitions from `base_`'s cursor, so the dataset has to be open
  // first.
  OpenBaseTable();
  ReadColumns();
}

TDUDAOTable::~TDUDAOTable() {
  try {
    ReleaseReadLock();
  } catch (...) {
    // Freeing a tree never raises; the lock goes with the dataset's session.
  }
}

void TDUDAOTable::SetSelectList(const std::vector<std::string>& columns) {
  std::vector<int> shown;
  for (const std::string& name : columns) shown.push_back(FindColumn(name));
  SetVisibleColumns(std::move(shown));
}

void TDUDAOTable::Open() {
  ApplyFilter();
  if (!SortSpecification().empty()) SortResult(*base_, SortSpecification());
}

void TDUDAOTable::OpenBaseTable() {
  base_ = std::make_unique<TDUDTable>();
  base_->SetSessionName(SessionName());
  base_->SetDatabaseName(databaseName_);
  base_->SetTableName(tableName_);
  // The error gets the table name and 1 for an in-memory table, 0 otherwise.
  if (!base_->Exists()) RaiseError(10303, tableName_, base_->InMemory() ? 1 : 0);
  OpenDataset();
  SetResultDataset(base_.get());
  // Temporary files are turned off when the table is in memory or its database disallows them.
  SetDisableTempFiles(base_->InMemory() || base_->Database()->DisableTempFiles());
}

void TDUDAOTable::OpenDataset() {
  try {
    base_->Open();
  } catch (const std::exception&) {
    RaiseError(10304, tableName_, base_->InMemory() ? 1 : 0);
  }
}

void TDUDAOTable::EnsureOpen() {
  if (!base_->Active()) OpenDataset();
}

bool TDUDAOTable::LockForReading() {
  constexpr int kTries = 2;
  constexpr int kPauseMs = 20;
  // The flag takes the result, so a refusal also clears it.
  holdsReadLock_ = base_->Cursor()->LockTable(ltRead, kTries, kPauseMs);
  return holdsReadLock_;
}

void TDUDAOTable::ReleaseReadLock() {
  if (!holdsReadLock_) return;
  // The flag is cleared before unlocking, so if UnlockTable throws, a later call or the destructor
  // does not release again.
  holdsReadLock_ = false;
  base_->Cursor()->UnlockTable(ltRead, false);
}

void TDUDAOTable::ReadColumns() {
  const TDUDFieldDefs& fields = base_->Cursor()->VisibleFieldDefs;
  for (int i = 0; i < fields.Count(); ++i) {
    TDUDFieldLink link;
    link.ColumnName = fields.Item(i).Name;
    link.TableName = alias_;
    link.AdvancedType = fields.Item(i).AdvancedType();
    link.Size = fields.Item(i).Size();
    link.SourceDataset = base_.get();
    link.SourceColumn = i;
    AddColumn(std::move(link));
  }
}

void TDUDAOTable::ApplyFilter() {
  std::unique_ptr<TDUDExpression> filter = TakeFilter();
  // Without a filter, `access_` keeps its "every record" value.
  if (!filter || filter->IsEmpty()) return;
  // Bound to the cursor, the expression reads the records the storage's search offers it.
  TDUDLocalCursor& cursor = *base_->Cursor();
  filter->BindToCursor(cursor, nullptr);
  cursor.SetSQLFilter(std::move(filter));
  // FilterAccess reads the cursor's record bitmap after First has moved the dataset onto the
  // filtered records.
  base_->First();
  access_ = FilterAccess();
}

std::string TDUDAOTable::FilterAccess() const {
  TDUDLocalCursor& cursor = *base_->Cursor();
  const TDUDRecordBitmap& bitmap = cursor.RecordBitmap;
  // An invalid bitmap or the every-record marker means no index narrowed the search.
  if (!bitmap.Valid || bitmap.SearchIndexID == TDUDRecordBitmap::kEveryRecord)
    return "every record, filtered";
  if (bitmap.SearchIndexID == TDUDRecordBitmap::kNoRecord)
    return "no record, the conditions contradict each other";
  return "index " + cursor.TableData()->IndexManager().OpenIndex(bitmap.SearchIndexID).Definition().Name +
         ", filtered";
}

std::string TDUDAOTable::PlanStep() const {
  // For table ORDERS with alias O this gives "table ORDERS O: every record". Without an alias,
  // `alias_` equals the table name and only "table ORDERS: …" appears.
  return "table " + tableName_ + (alias_ != tableName_ ? " " + alias_ : std::string()) + ": " + access_;
}

}  // namespace dud
