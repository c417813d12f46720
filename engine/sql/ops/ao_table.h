// TDUDAOTable: the rows of one stored table, read through a table dataset so that the storage's
// record search does the scanning: the operator's filter becomes the dataset's filter expression
// (and offers its conditions to the table's indexes), and a sort order becomes a
// temporary index that is made the dataset's current index. It is never materialized.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/ops/ao_base.h"

namespace dud {

class TDUDAOTable : public TDUDAO {
 public:
  // Opens the table of the database named `databaseName` in the session ("MEMORY" is the
  // in-memory database), so that its fields are output columns that references can bind to
  // (10303 when the table does not exist, 10304 when it cannot be opened). Column references know
  // it as `alias` (the table name when empty). Every column is shown until a select list is set.
  TDUDAOTable(std::string sessionName, std::string databaseName, std::string tableName,
              std::string alias = {});
  ~TDUDAOTable() override;

  // Shows these columns, in this order, and hides the others; an unknown name raises 10305.
  void SetSelectList(const std::vector<std::string>& columns);
  // Hands the dataset the filter and the sort order.
  void Open() override;

  // Reopens the dataset when something closed it (10304 when it cannot be opened).
  void EnsureOpen();
  // A read lock on the table (2 tries 20 ms apart); remembered when granted.
  virtual bool LockForReading();
  // Releases the read lock when this operator holds it.
  void ReleaseReadLock();
  bool HoldsReadLock() const { return holdsReadLock_; }

  void StreamFirst() override { base_->First(); }
  void StreamNext() override { base_->Next(); }
  bool StreamEof() override { return base_->Eof(); }
  int64_t StreamRecordCount() override { return base_->RecordCount(); }

 protected:
  void CollectBaseTables(std::vector<TDUDAOTable*>& tables) override { tables.push_back(this); }
  std::string PlanStep() const override;

 private:
  void OpenBaseTable();
  void OpenDataset();
  void ReadColumns();
  void ApplyFilter();
  // How the filter reaches the records, as the record search chose when the filter was applied.
  std::string FilterAccess() const;

  std::string databaseName_;
  std::string tableName_;
  std::string alias_;
  std::unique_ptr<TDUDTable> base_;
  bool holdsReadLock_ = false;
  std::string access_ = "every record";
};

}  // namespace dud
