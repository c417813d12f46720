// TDUDAOTable: the rows of one stored table, read through a table dataset so that the storage's
// record search does the scanning: the operator's filter becomes the dataset's filter expression
// (and offers its conditions to the table's indexes), and a sort specification becomes a
// temporary index that is made the dataset's current index. It is never materialized.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/ao_base.h"

namespace dud {

class TDUDAOTable : public TDUDAO {
 public:
  // The table of the database named `databaseName` in the session ("MEMORY" is the in-memory
  // database), known to column references as `alias` (the table name when empty).
  TDUDAOTable(std::string sessionName, std::string databaseName, std::string tableName, std::string alias = {});
  ~TDUDAOTable() override;

  // The columns shown, in this order; without a select list every column is shown. A name that
  // is not a field of the table raises 10305 when the operator opens.
  void SetSelectList(std::vector<std::string> columns) { selectList_ = std::move(columns); }
  // Opens the table (10303 when it does not exist, 10304 when it cannot be opened), reads its
  // fields into output columns and hands it the filter and the sort specification.
  void Open() override;

  void StreamFirst() override { base_->First(); }
  void StreamNext() override { base_->Next(); }
  bool StreamEof() override { return base_->Eof(); }
  int64_t StreamRecordCount() override { return base_->RecordCount(); }

 private:
  void OpenBaseTable();
  void ReadColumns();
  void ApplyFilter();

  std::string databaseName_;
  std::string tableName_;
  std::string alias_;
  std::vector<std::string> selectList_;
  std::unique_ptr<TDUDTable> base_;
};

}  // namespace dud
