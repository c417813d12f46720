// TDUDAO: a relational operator of a query tree. Every operator offers its rows through a
// cursor-like interface (First, Next, Eof, RecordCount) and describes its output columns, which
// column references of expressions bind to (TDUDExprRowSource). An operator that has an input
// copies its rows into a temporary result table when it opens ("materializes"); from then on it
// serves the result table's rows and its input is freed. Temporary tables and indexes made by an
// operator are dropped when it is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dataset/table_dataset.h"
#include "engine/sql/ao_field_link.h"
#include "engine/sql/expr_row_source.h"

namespace dud {

// One sort column: a column name of the operator, descending, ignoring case.
struct TDUDSortColumn {
  std::string Name;
  bool Descending = false;
  bool CaseInsensitive = false;
};

class TDUDAO : public TDUDExprRowSource {
 public:
  // The operator's temporary tables live in the "TEMP" database of the named session.
  explicit TDUDAO(std::string sessionName);
  ~TDUDAO() override;
  TDUDAO(const TDUDAO&) = delete;
  TDUDAO& operator=(const TDUDAO&) = delete;

  // The operator's own row logic, used until it is materialized.
  virtual void StreamFirst() = 0;
  virtual void StreamNext() = 0;
  virtual bool StreamEof() = 0;
  virtual int64_t StreamRecordCount() = 0;
  // The rows: of the result dataset once materialized, else of the stream.
  void First();
  void Next();
  bool Eof();
  int64_t RecordCount();

  // Names every output column uniquely (see ao_column_names.cpp).
  virtual void MakeUniqueColumnNames();
  // Binds the filter, opens the input, materializes an operator that has one and applies the sort
  // order.
  virtual void Open();
  virtual void SetSortSpecification(std::vector<TDUDSortColumn> columns) { sort_ = std::move(columns); }

  // TDUDExprRowSource. Numbers out of range raise 10306.
  std::vector<int> FindColumns(std::string_view table, std::string_view column) const override;
  TDUDAdvancedFieldType ColumnType(int column) const override;
  int32_t ColumnSize(int column) const override;
  void GetColumnValue(TDUDVariant& value, int column) override;

  // Sorts the table by a temporary index over the columns, named after this operator's output
  // columns that read that table, and makes the index current.
  void SortResult(TDUDTable& table, const std::vector<TDUDSortColumn>& columns);

  // ANDs a pushed-down condition into the operator's filter.
  void AddFilter(std::unique_ptr<TDUDExpression> condition);
  // TOP: at most `count` rows, starting at row `first` (1-based; a negative `first` means 1).
  void SetRowLimit(int64_t count, int64_t first);
  bool Distinct() const { return distinct_; }
  void SetDistinct(bool distinct) { distinct_ = distinct; }
  // Whether the operator's temporary pages stay in memory rather than going to temporary files.
  bool DisableTempFiles() const { return disableTempFiles_; }

  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  const TDUDFieldLink& Column(int column) const;
  // The numbers of the visible columns, in output order.
  const std::vector<int>& VisibleColumns() const { return visible_; }
  bool Materialized() const { return materialized_; }
  // The table the rows come from: the base table or the result table; none before Open.
  TDUDTable* ResultDataset() const { return result_; }
  const std::string& SessionName() const { return sessionName_; }

 protected:
  // An operator built over an input takes ownership of it and its temporary-files setting.
  void SetInput(std::unique_ptr<TDUDAO> input);
  TDUDAO* Input() const { return input_.get(); }
  // Adds an output column; visible unless hidden.
  TDUDFieldLink& AddColumn(TDUDFieldLink link);
  // An output column that passes the input's column on unchanged.
  TDUDFieldLink PassedColumn(int inputColumn) const;
  // Shows the columns in this order and hides every other one.
  void SetVisibleColumns(std::vector<int> columns);
  void SetDisableTempFiles(bool disable) { disableTempFiles_ = disable; }
  void SetResultDataset(TDUDTable* dataset) { result_ = dataset; }
  TDUDExpression* Filter() const { return filter_.get(); }
  std::unique_ptr<TDUDExpression> TakeFilter() { return std::move(filter_); }
  const std::vector<TDUDSortColumn>& SortSpecification() const { return sort_; }
  // Whether the current row passes the filter (an empty filter passes every row).
  bool PassesFilter();
  // Checks the column number (10306).
  void CheckColumn(int column) const;
  // The value of a column as the stream sees it, for subclasses that read their own columns.
  void ReadColumn(TDUDVariant& value, const TDUDFieldLink& link);

  // The first column the name designates (10305 when none).
  int FindColumn(const std::string& name) const;
  // Called once the input is open, before the rows are copied.
  virtual void InputOpened() {}
  // The current stream row's value of a column; by default read through the column's link.
  virtual void ReadStreamColumn(TDUDVariant& value, int column);

 private:
  // Copies the rows into a new temporary table (ao_materialize.cpp).
  void Materialize();
  void CreateResultTable();
  void CopyRows();
  // Appends the row; false when DISTINCT refused it.
  bool StoreRow(TDUDTable& table, const std::vector<TDUDVariant>& row);
  static bool SameValues(const std::vector<TDUDVariant>& a, const std::vector<TDUDVariant>& b);
  void DropResultTable();

  std::string sessionName_;
  std::unique_ptr<TDUDAO> input_;
  std::vector<TDUDFieldLink> columns_;
  std::vector<int> visible_;
  std::unique_ptr<TDUDExpression> filter_;
  std::vector<TDUDSortColumn> sort_;
  int64_t rowCount_ = -1;
  int64_t firstRow_ = -1;
  bool distinct_ = false;
  bool disableTempFiles_ = false;
  bool materialized_ = false;
  TDUDTable* result_ = nullptr;
  // The temporary result table this operator made and drops.
  std::unique_ptr<TDUDTable> ownedResult_;
};

}  // namespace dud
