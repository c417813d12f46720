/*
 * Implements the machinery all query-tree operators share: row access that switches between a
 * stream and a materialized result, opening, filters, row limits, column lookup and sorting. Open
 * binds the filter and opens the inputs; for TOP with ORDER BY it pre-sorts the input. It then
 * keeps the inputs' plans and either marks the operator as streamed or materializes and sorts it.
 * From then on, First, Next, Eof and RecordCount read the result table when materialized_ is set,
 * and otherwise the subclass's Stream methods. A column value follows its link to a dataset,
 * another operator or an expression.
 */
#include "engine/sql/ops/ao_base.h"

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/sql/ops/ao_column_values.h"
#include "engine/storage/tables/table_data.h"

namespace dud {

TDUDAO::TDUDAO(std::string sessionName) : sessionName_(std::move(sessionName)) {}

TDUDAO::~TDUDAO() {
  // Destruction drops the result table this operator made.
  DropResultTable();
}

void TDUDAO::First() {
  // A materialized result is read as stored. Streamed rows are filtered here, after each stream
  // move.
  if (materialized_) return result_->First();
  StreamFirst();
  SkipRefusedRows();
}

void TDUDAO::Next() {
  if (materialized_) return result_->Next();
  StreamNext();
  SkipRefusedRows();
}

bool TDUDAO::Eof() {
  return materialized_ ? result_->Eof() : StreamEof();
}

int64_t TDUDAO::RecordCount() {
  if (materialized_) return result_->RecordCount();
  // Without streaming or without a filter, the stream's own count is used. A streamed filter means
  // refused rows must be left out, so every row is walked once, which leaves the cursor at Eof.
  if (!streamed_ || !filter_) return StreamRecordCount();
  int64_t count = 0;
  for (First(); !Eof(); Next()) ++count;
  return count;
}

bool TDUDAO::Streams() const {
  // For example, a join whose reader set readOnce_ streams when it has no DISTINCT, no TOP
  // (rowCount_ stays -1), no ORDER BY and no INTO. Any one of these makes it materialize.
  return readOnce_ && CanStream() && !distinct_ && rowCount_ < 0 && sort_.empty() && !hasTarget_;
}

void TDUDAO::SkipRefusedRows() {
  // Only a streamed operator's rows are filtered here.
  if (!streamed_) return;
  while (!StreamEof() && !PassesFilter()) StreamNext();
}

void TDUDAO::Open() {
  // The filter is bound before the early return, so an operator without inputs gets its filter
  // bound too.
  if (filter_) filter_->BindToOperators(this, nullptr, nullptr);
  if (!input_) return;  // an operator without input (a base table) opens itself
  // TOP in sort order sorts the input's stored rows.
  input_->readOnce_ = ReadsInputOnce() && !rightInput_ && !(rowCount_ >= 0 && !sort_.empty());
  input_->Open();
  if (rightInput_) rightInput_->Open();
  InputOpened();
  // TOP keeps the first rows in sort order: the input is read in that order while copying. An
  // operator over two inputs reads them in an order of its own.
  if (rowCount_ >= 0 && !sort_.empty() && !rightInput_) {
    std::vector<TDUDSortColumn> inputSort;
    for (const TDUDSortColumn& column : sort_) {
      const TDUDFieldLink& link = Column(FindColumn(column.Name));
      if (link.SourceAO != input_.get()) RaiseError(10309, column.Name, link.SourceColumn);
      inputSort.push_back(
          {input_->Column(link.SourceColumn).ShownName(), column.Descending, column.CaseInsensitive});
    }
    input_->SortResult(*input_->result_, inputSort);
  }
  // The inputs' plans are captured now, because materializing frees the inputs.
  inputPlans_ = input_->Plan() + (rightInput_ ? rightInput_->Plan() : std::string());
  if (Streams()) {
    streamed_ = true;
    return;
  }
  Materialize();
  if (!sort_.empty()) SortResult(*result_, sort_);
}

void TDUDAO::StoreStreamedRows() {
  // An operator that was not streamed is left alone. A streamed one drops the flag and copies its
  // rows, so that they can be sorted afterwards.
  if (!streamed_) return;
  streamed_ = false;
  Materialize();
}

std::vector<int> TDUDAO::FindColumns(std::string_view table, std::string_view column) const {
  std::vector<int> found;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const TDUDFieldLink& link = columns_[i];
    // An empty table name matches every column. Names compare ASCII case-insensitively, and a
    // column matches by its column name or its display name. Every match is returned, so callers
    // can see ambiguity.
    if (!table.empty() && !AsciiEqualIgnoringCase(table, link.TableName)) continue;
    if (AsciiEqualIgnoringCase(column, link.ColumnName) ||
        (!link.DisplayName.empty() && AsciiEqualIgnoringCase(column, link.DisplayName)))
      found.push_back(static_cast<int>(i));
  }
  return found;
}

TDUDAdvancedFieldType TDUDAO::ColumnType(int column) const {
  return Column(column).AdvancedType;
}

int32_t TDUDAO::ColumnSize(int column) const {
  return Column(column).Size;
}

void TDUDAO::GetColumnValue(TDUDVariant& value, int column) {
  CheckColumn(column);
  if (materialized_)
    ReadColumn(value, columns_[static_cast<size_t>(column)]);
  else
    ReadStreamColumn(value, column);
}

void TDUDAO::ReadStreamColumn(TDUDVariant& value, int column) {
  ReadColumn(value, columns_[static_cast<size_t>(column)]);
}

void TDUDAO::ReadColumn(TDUDVariant& value, const TDUDFieldLink& link) {
  // The first non-null source wins: the dataset, then the operator, then the expression. A link
  // with none of them raises 10312.
  if (link.SourceDataset != nullptr)
    ReadDatasetColumn(value, *link.SourceDataset, link.SourceColumn);
  else if (link.SourceAO != nullptr)
    link.SourceAO->GetColumnValue(value, link.SourceColumn);
  else if (link.Expression)
    value = link.Expression->GetValue(true);
  else
    RaiseError(10312, result_ != nullptr ? result_->TableName() : std::string(), link.ColumnName,
               link.DisplayName, link.SourceColumn);
}

void TDUDAO::AddFilter(std::unique_ptr<TDUDExpression> condition) {
  // A null or empty condition changes nothing. The first real condition becomes the filter, and
  // later ones are ANDed onto it.
  if (!condition || condition->IsEmpty()) return;
  if (!filter_ || filter_->IsEmpty())
    filter_ = std::move(condition);
  else
    filter_->AddConjunct(*condition);
}

void TDUDAO::SetRowLimit(int64_t count, int64_t first) {
  rowCount_ = count;
  // rowCount_ stays -1 when no TOP is set, which Streams and Open test as "< 0" and ">= 0". A
  // first row of -1 becomes 1.
  firstRow_ = first < 0 ? 1 : first;
}

const TDUDFieldLink& TDUDAO::Column(int column) const {
  CheckColumn(column);
  return columns_[static_cast<size_t>(column)];
}

void TDUDAO::SetInput(std::unique_ptr<TDUDAO> input) {
  input_ = std::move(input);
  // A single input's setting is taken outright; SetInputs then ORs in the right input's setting.
  disableTempFiles_ = input_->DisableTempFiles();
}

void TDUDAO::SetInputs(std::unique_ptr<TDUDAO> left, std::unique_ptr<TDUDAO> right) {
  SetInput(std::move(left));
  rightInput_ = std::move(right);
  disableTempFiles_ = disableTempFiles_ || rightInput_->DisableTempFiles();
}

void TDUDAO::SetTarget(bool inMemory, bool immediate, std::string database, std::string table) {
  hasTarget_ = true;
  target_ = {inMemory, immediate, std::move(database), std::move(table)};
}

void TDUDAO::QualifyColumns(const std::string& tableName) {
  for (TDUDFieldLink& link : columns_) link.TableName = tableName;
}

TDUDFieldLink& TDUDAO::AddColumn(TDUDFieldLink link) {
  columns_.push_back(std::move(link));
  const int number = static_cast<int>(columns_.size()) - 1;
  // A column's number is its position in columns_. visible_ lists the non-hidden numbers in the
  // order they were added.
  if (!columns_.back().Hidden) visible_.push_back(number);
  return columns_.back();
}

void TDUDAO::SetVisibleColumns(std::vector<int> columns) {
  // Every column is hidden first, so the columns not listed stay hidden. Each listed number is
  // checked, raising 10306.
  for (TDUDFieldLink& link : columns_) link.Hidden = true;
  for (int column : columns) {
    CheckColumn(column);
    columns_[static_cast<size_t>(column)].Hidden = false;
  }
  visible_ = std::move(columns);
}

bool TDUDAO::PassesFilter() {
  return !filter_ || filter_->IsEmpty() || filter_->IsTrue();
}

void TDUDAO::CheckColumn(int column) const {
  // Valid numbers run from 0 to ColumnCount()-1, so with 3 columns, the number 3 raises 10306.
  if (column < 0 || column >= ColumnCount()) RaiseError(10306, column, ColumnCount());
}

int TDUDAO::FindColumn(const std::string& name) const {
  const std::vector<int> found = FindColumns({}, name);
  if (found.empty()) RaiseError(10305, name);
  // When several columns match, the first in column order is used.
  return found.front();
}

void TDUDAO::SortResult(TDUDTable& table, const std::vector<TDUDSortColumn>& columns) {
  std::vector<int> numbers;
  std::vector<bool> descending, caseInsensitive;
  for (const TDUDSortColumn& column : columns) {
    numbers.push_back(FindColumn(column.Name));
    descending.push_back(column.Descending);
    caseInsensitive.push_back(column.CaseInsensitive);
  }
  SortTable(table, numbers, descending, caseInsensitive);
}

void TDUDAO::SortByColumns(const std::vector<int>& columns) {
  const std::vector<bool> none(columns.size(), false);
  SortTable(*result_, columns, none, none);
}

void TDUDAO::SortTable(TDUDTable& table, const std::vector<int>& columns, const std::vector<bool>& descending,
                       const std::vector<bool>& caseInsensitive) {
  std::vector<std::string> names;
  for (int column : columns) {
    const TDUDFieldLink& link = Column(column);
    // Each column must read this very table, or 10323 is raised. The index is built on the table's
    // field names, found by SourceColumn among the cursor's visible field defs.
    if (link.SourceDataset != &table) RaiseError(10323, link.ShownName());
    names.push_back(table.Cursor()->VisibleFieldDefs.Item(link.SourceColumn).Name);
  }
  TDUDLocalCursor& cursor = *table.Cursor();
  const std::string index = cursor.AddTemporaryIndex(names, descending, caseInsensitive);
  table.SetIndexName(index);
  // An index of the table that already orders its records so serves instead of a new one.
  const TDUDIndexDef* used = cursor.TableData()->IndexManager().IndexDefs().FindByName(index);
  sortStep_ =
      used != nullptr && !used->Temporary ? "ordered by index " + index : "sorted by a temporary index";
}

std::string TDUDAO::Plan() const {
  std::string plan = PlanStep();
  if (!sortStep_.empty()) plan += ", " + sortStep_;
  if (streamed_) plan += ", rows handed on as made";
  plan += '\n';
  // Each line of the input plans is indented two more spaces, so nested inputs step in per level:
  // "a\n  b\n" becomes "  a\n    b\n". This relies on every plan ending in '\n', which Plan always
  // appends.
  for (size_t start = 0; start < inputPlans_.size();) {
    const size_t end = inputPlans_.find('\n', start);
    plan += "  " + inputPlans_.substr(start, end - start + 1);
    start = end + 1;
  }
  return plan;
}

TDUDFieldLink TDUDAO::PassedColumn(TDUDAO& source, int column) {
  const TDUDFieldLink& passed = source.Column(column);
  TDUDFieldLink link;
  // The new column is known by the source's shown name and reads its value back through the source
  // operator, under the same column number.
  link.ColumnName = passed.ShownName();
  link.TableName = passed.TableName;
  link.AdvancedType = passed.AdvancedType;
  link.Size = passed.Size;
  link.SourceAO = &source;
  link.SourceColumn = column;
  return link;
}

void TDUDAO::CollectBaseTables(std::vector<TDUDAOTable*>& tables) {
  // The left subtree is collected before the right, which keeps the left-before-right order of
  // base tables.
  if (input_) input_->CollectBaseTables(tables);
  if (rightInput_) rightInput_->CollectBaseTables(tables);
}

}  // namespace dud
