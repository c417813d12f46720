// TDUDAO: a relational operator of a query tree. Every operator offers its rows through a
// cursor-like interface (First, Next, Eof, RecordCount) and describes its output columns, which
// column references of expressions bind to (TDUDExprRowSource). An operator has no input (a base
// table), one input, or a left and a right input (joins and set operations). An operator that has
// inputs copies its rows into a temporary result table, or into its INTO target, when it opens
// ("materializes"); from then on it serves the result table's rows and its inputs are freed. An
// operator that can make its rows as they are read (a join) and whose rows are read once, in
// order, by a projection above it that materializes (the select list of a query) hands them on
// as it makes them instead ("streams"): the projection's copy is the only one.
// Temporary tables and indexes made by an operator are dropped when it is destroyed; a target
// table stays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dataset/table_dataset.h"
#include "engine/sql/expr/expr_row_source.h"
#include "engine/sql/ops/ao_field_link.h"

namespace dud {

// One sort column: a column name of the operator, descending, ignoring case.
struct TDUDSortColumn {
  std::string Name;
  bool Descending = false;
  bool CaseInsensitive = false;
};

class TDUDAOTable;

// How an output column is known: its column name and, when not empty, an alias besides it.
struct TDUDColumnName {
  std::string Column;
  std::string Alias;
};

// `name`, or else the first of name + "_1", "_12", "_123", ... that none of the first `count`
// names is (ignoring case): how output columns are made unique.
std::string UniqueColumnName(const std::vector<std::string>& used, size_t count, const std::string& name);

// Where INTO writes an operator's rows: a table of the named database, or of the in-memory
// database "MEMORY".
struct TDUDAOTarget {
  bool InMemory = false;
  // IMMEDIATE of the statement; the statement reads it back.
  bool Immediate = false;
  std::string Database;
  std::string Table;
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

  // How the tree was opened: one line per operator with its inputs below it, two spaces further in,
  // left before right; which index or whole-table read serves each base table, how joins and
  // groups work, and where a temporary index sorts rows. Read after Open.
  std::string Plan() const;

  // Names every output column uniquely (see ao_column_names.cpp).
  virtual void MakeUniqueColumnNames();
  // Shows the columns in this order (each once), known by the names given for them in the same
  // order: a join tree built in another order than its FROM list shows its columns as that list's
  // order would.
  void ShowColumnsAs(const std::vector<int>& order, const std::vector<TDUDColumnName>& names);
  // Binds the filter, opens the inputs (left before right), materializes an operator that has
  // inputs and applies the sort order.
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
  // Sorts the operator's own rows on these output columns (ascending, case-sensitive, NULLs
  // first); after Open, when the rows come from its result dataset.
  void SortByColumns(const std::vector<int>& columns);

  // INTO: materialization writes the rows into this table (created, or replaced when it exists)
  // instead of a temporary table, and the table outlives the operator.
  void SetTarget(bool inMemory, bool immediate, std::string database, std::string table);
  bool HasTarget() const { return hasTarget_; }
  const TDUDAOTarget& Target() const { return target_; }

  // Lock operations over the tree, left input before right (ao_locks.cpp). The base-table
  // operators of the tree that still exist (materialized subtrees have freed theirs).
  std::vector<TDUDAOTable*> BaseTables();
  // Makes sure every base table's dataset is open (10304 when one cannot be opened).
  void OpenBaseTables();
  // Locks every base table for reading, stopping at the first refusal; false then. The tables
  // that got the lock hold it until released.
  bool LockBaseTables();
  // Releases every read lock held; false when a release failed (the others are still released).
  [[nodiscard]] bool UnlockBaseTables();

  // ANDs a pushed-down condition into the operator's filter.
  void AddFilter(std::unique_ptr<TDUDExpression> condition);
  // TOP: at most `count` rows, starting at row `first` (1-based; a negative `first` means 1).
  void SetRowLimit(int64_t count, int64_t first);
  bool Distinct() const { return distinct_; }
  void SetDistinct(bool distinct) { distinct_ = distinct; }
  // Whether the operator's temporary pages stay in memory rather than going to temporary files.
  bool DisableTempFiles() const { return disableTempFiles_; }

  // Makes qualified references know every output column by this table name (a derived table's
  // alias).
  void QualifyColumns(const std::string& tableName);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  const TDUDFieldLink& Column(int column) const;
  // The numbers of the visible columns, in output order.
  const std::vector<int>& VisibleColumns() const { return visible_; }
  bool Materialized() const { return materialized_; }
  // Stores the rows of an operator that hands them on as made, so that they can be sorted; an
  // operator that stores its rows already, or never does (a base table), stays as it is.
  void StoreStreamedRows();
  // The table the rows come from: the base table or the result table; none before Open.
  TDUDTable* ResultDataset() const { return result_; }
  const std::string& SessionName() const { return sessionName_; }

 protected:
  // An operator built over an input takes ownership of it and its temporary-files setting.
  void SetInput(std::unique_ptr<TDUDAO> input);
  // An operator over two inputs: its temporary files are disabled when either input's are.
  void SetInputs(std::unique_ptr<TDUDAO> left, std::unique_ptr<TDUDAO> right);
  // The only input, or the left one.
  TDUDAO* Input() const { return input_.get(); }
  TDUDAO* RightInput() const { return rightInput_.get(); }
  // Adds an output column; visible unless hidden.
  TDUDFieldLink& AddColumn(TDUDFieldLink link);
  // An output column that passes the source's column on unchanged.
  static TDUDFieldLink PassedColumn(TDUDAO& source, int column);
  // Adds the base-table operators of this subtree, left before right.
  virtual void CollectBaseTables(std::vector<TDUDAOTable*>& tables);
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
  // This operator's own line of the plan.
  virtual std::string PlanStep() const = 0;
  // The operator reads its input's rows once, in order, while it materializes.
  virtual bool ReadsInputOnce() const { return false; }
  // The operator can make its rows as they are read, again from the start at every First.
  virtual bool CanStream() const { return false; }
  // Called once the inputs are open, before the rows are copied.
  virtual void InputOpened() {}
  // The current stream row's value of a column; by default read through the column's link.
  virtual void ReadStreamColumn(TDUDVariant& value, int column);

 private:
  // Copies the rows into a new temporary table or the target (ao_materialize.cpp).
  void Materialize();
  // Whether the operator hands its rows on as it makes them instead of materializing: it can,
  // its reader allows it, and nothing asks for a stored result (DISTINCT, TOP, a sort, INTO).
  bool Streams() const;
  // A streaming operator passes over the rows its filter refuses.
  void SkipRefusedRows();
  // Returns the name of the unique index DISTINCT needs; empty without DISTINCT.
  std::string CreateResultTable();
  // The result table's dataset: the target, or a temporary table of a name not in use.
  std::unique_ptr<TDUDTable> NewResultDataset() const;
  void CopyRows();
  // Appends the row; false when DISTINCT refused it.
  bool StoreRow(TDUDTable& table, const std::vector<TDUDVariant>& row);
  static bool SameValues(const std::vector<TDUDVariant>& a, const std::vector<TDUDVariant>& b);
  void DropResultTable();
  // Sorts the table, which the columns must read, by a temporary index made current (10323).
  void SortTable(TDUDTable& table, const std::vector<int>& columns, const std::vector<bool>& descending,
                 const std::vector<bool>& caseInsensitive);

  std::string sessionName_;
  std::unique_ptr<TDUDAO> input_;
  std::unique_ptr<TDUDAO> rightInput_;
  std::vector<TDUDFieldLink> columns_;
  std::vector<int> visible_;
  std::unique_ptr<TDUDExpression> filter_;
  std::vector<TDUDSortColumn> sort_;
  // The inputs' plans, kept when they were opened: materializing frees the inputs.
  std::string inputPlans_;
  // How this operator's rows are ordered for the plan: "" when no index orders them.
  std::string sortStep_;
  int64_t rowCount_ = -1;
  int64_t firstRow_ = -1;
  bool distinct_ = false;
  bool disableTempFiles_ = false;
  bool materialized_ = false;
  // The operator above reads this one's rows once, in order (see Streams).
  bool readOnce_ = false;
  bool streamed_ = false;
  bool hasTarget_ = false;
  TDUDAOTarget target_;
  TDUDTable* result_ = nullptr;
  // The result table this operator made: dropped unless it is the target.
  std::unique_ptr<TDUDTable> ownedResult_;
};

}  // namespace dud
