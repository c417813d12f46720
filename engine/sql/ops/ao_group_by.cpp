/*
 * Groups the input and serves one row per group from row_. The constructor resolves the group
 * columns and binds the items and HAVING to the key row and the input. It then chooses between
 * grouping in memory and sorted grouping. In memory, UseStates points every aggregate node at the
 * current group's state vector. Sorted grouping resets the aggregates and accumulates them over
 * each run of equal keys. StreamFirst must be called before StreamNext, and FormHashedGroups can
 * switch the operator to sorted grouping at run time.
 */
#include "engine/sql/ops/ao_group_by.h"

#include "engine/core/errors.h"
#include "engine/sql/expr/expr_node_aggregate.h"

namespace dud {
namespace {

// The walk stops at an aggregate without descending into its operands. The collected order is the
// index into each hashed group's state vector.
void CollectAggregates(TDUDExprNode* node, std::vector<TDUDExprNodeAggregated*>& found) {
  if (node == nullptr) return;
  if (auto* aggregate = dynamic_cast<TDUDExprNodeAggregated*>(node)) {
    found.push_back(aggregate);
    return;
  }
  for (auto& operand : node->Operands()) CollectAggregates(operand.get(), found);
}

}  // namespace

TDUDAOGroupBy::TDUDAOGroupBy(std::unique_ptr<TDUDAO> input, std::vector<TDUDSelectItem> items,
                             const TDUDFields& groupBy, std::unique_ptr<TDUDExpression> having)
    : TDUDAO(input->SessionName()), having_(std::move(having)) {
  SetInput(std::move(input));
  for (size_t i = 0; i < groupBy.size(); ++i) {
    const TDUDSelectListItem& column = groupBy[i];
    const std::vector<int> found = Input()->FindColumns(column.TableName, column.ColumnName);
    // Zero matches and more than one match both fail; the last argument is 0 when none was found
    // and 1 otherwise.
    if (found.size() != 1)
      RaiseError(20245, column.TableName, column.ColumnName, static_cast<int>(i), found.empty() ? 0 : 1);
    groupColumns_.push_back(found.front());
  }
  // key_ must exist before the items are checked, because CheckItem asks it whether a column is a
  // group column.
  key_ = std::make_unique<TDUDGroupKeyRow>(*Input(), groupColumns_);

  for (TDUDSelectItem& item : items) {
    TDUDFieldLink link;
    link.DisplayName = item.Alias;
    // Only a plain field reference fills the table and column names; other items keep an empty
    // ColumnName unless aliased.
    if (item.Expression->IsField()) item.Expression->GetFieldName(link.TableName, link.ColumnName);
    CheckItem(*item.Expression, link);
    // The group's own values first, the input's current row for the aggregates' arguments.
    item.Expression->BindToOperators(key_.get(), Input(), nullptr);
    link.AdvancedType = item.Expression->GetDataType();
    link.Size = item.Expression->GetDataSize();
    AddColumn(std::move(link));
    items_.push_back(std::move(item.Expression));
  }
  if (having_) having_->BindToOperators(key_.get(), Input(), nullptr);
  // The row-count shortcut needs every item to count rows. For count(*), sum(n), the first item is
  // added, then sum clears the list, so the rows are read.
  if (groupColumns_.empty() && !having_) {
    for (const auto& item : items_) {
      auto* count = dynamic_cast<TDUDExprNodeAggregated*>(item->Root());
      if (count == nullptr || !count->CountsRows()) {
        rowCounts_.clear();
        break;
      }
      rowCounts_.push_back(count);
    }
  }
  row_.resize(items_.size());
  MakeUniqueColumnNames();
  // In-memory grouping needs group columns and key types that the comparison orders.
  hashed_ = !groupColumns_.empty() && KeysCompare();
  for (const auto& item : items_) CollectAggregates(item->Root(), aggregates_);
  if (having_) CollectAggregates(having_->Root(), aggregates_);
}

TDUDAOGroupBy::~TDUDAOGroupBy() = default;

void TDUDAOGroupBy::CheckItem(const TDUDExpression& item, const TDUDFieldLink& link) const {
  if (item.IsAggregate()) return;
  if (item.IsField()) {
    const std::vector<int> found = Input()->FindColumns(link.TableName, link.ColumnName);
    if (found.empty()) RaiseError(10341, link.ColumnName, link.TableName);
    if (!key_->Resolves(link.TableName, link.ColumnName))
      RaiseError(10342, link.TableName, link.ColumnName, found.front(),
                 Input()->Column(found.front()).ShownName());
    return;
  }
  if (!item.CanEvaluateIn(*key_)) RaiseError(20269, link.ColumnName, link.DisplayName);
}

bool TDUDAOGroupBy::KeysCompare() const {
  for (int column : groupColumns_) {
    const TDUDBaseFieldType type = BaseTypeOf(Input()->ColumnType(column));
    if (!((type >= bftChar && type <= bftDateTime) || type == bftLogical || type == bftCurrency)) return false;
  }
  return true;
}

void TDUDAOGroupBy::InputOpened() {
  // Without group columns there is nothing to sort; in-memory grouping reads the input as it
  // comes.
  if (!groupColumns_.empty() && !hashed_) SortInput();
}

void TDUDAOGroupBy::SortInput() {
  std::vector<TDUDSortColumn> order;
  for (int column : groupColumns_) order.push_back({Input()->Column(column).ShownName(), false, false});
  Input()->SortResult(*Input()->ResultDataset(), order);
}

std::string TDUDAOGroupBy::PlanStep() const {
  if (!groupColumns_.empty())
    return "group by " + std::to_string(groupColumns_.size()) + " column(s)" +
           (hashed_ ? ", groups kept in memory" : "");
  return rowCounts_.empty() ? "aggregate of all rows" : "row count of the input";
}

void TDUDAOGroupBy::StreamFirst() {
  // Groups already formed are replayed without reading the input again. When forming fails,
  // hashed_ is now false and the sorted path below runs.
  if (hashed_ && (groups_ != nullptr || FormHashedGroups())) {
    nextGroup_ = 0;
    NextHashedGroup();
    return;
  }
  Input()->First();
  // Reset so that a restart forms the single group again.
  wholeInputDone_ = false;
  NextGroup();
}

void TDUDAOGroupBy::StreamNext() {
  if (hashed_)
    NextHashedGroup();
  else
    NextGroup();
}

bool TDUDAOGroupBy::FormHashedGroups() {
  groups_ = std::make_unique<TDUDHashedGroups>(*key_, aggregates_.size());
  std::vector<TDUDVariant> key;
  for (Input()->First(); !Input()->Eof(); Input()->Next()) {
    key_->ReadCurrentKey(key);
    TDUDHashedGroups::Group& group = groups_->Find(key);
    // Count exceeds the limit once limit+1 groups exist. Partial states are dropped and the
    // aggregates return to their own state, so later StreamNext calls use NextGroup.
    if (groups_->Count() > kHashedGroupLimit) {
      // Too many to keep: the groups go, and the input is sorted to form them one at a time.
      UseStates(nullptr);
      groups_.reset();
      hashed_ = false;
      Input()->StoreStreamedRows();
      SortInput();
      return false;
    }
    // The aggregates are pointed at this group's states before accumulating, so the row adds to
    // this group only.
    UseStates(&group.states);
    AccumulateRow();
  }
  ordered_ = groups_->Ordered();
  return true;
}

void TDUDAOGroupBy::UseStates(std::vector<TDUDAggregateState>* states) {
  for (size_t i = 0; i < aggregates_.size(); ++i)
    aggregates_[i]->UseState(states != nullptr ? &(*states)[i] : nullptr);
}

void TDUDAOGroupBy::NextHashedGroup() {
  while (nextGroup_ < ordered_.size()) {
    TDUDHashedGroups::Group& group = *ordered_[nextGroup_++];
    // Setting the key lets group-column items and HAVING read this group's values.
    key_->SetKey(group.key);
    UseStates(&group.states);
    if (!PassesHaving()) continue;
    EvaluateRow();
    eof_ = false;
    return;
  }
  eof_ = true;
}

bool TDUDAOGroupBy::PassesHaving() {
  return !having_ || having_->IsTrue();
}

void TDUDAOGroupBy::EvaluateRow() {
  for (size_t i = 0; i < items_.size(); ++i) row_[i] = TDUDVariant(items_[i]->GetValue(true));
}

int64_t TDUDAOGroupBy::StreamRecordCount() {
  int64_t count = 0;
  // Every group is streamed, so groups rejected by HAVING are not counted. This leaves the stream
  // at eof, so StreamFirst is needed before reading again.
  for (StreamFirst(); !StreamEof(); StreamNext()) ++count;
  return count;
}

void TDUDAOGroupBy::NextGroup() {
  const bool wholeInput = groupColumns_.empty();
  for (;;) {
    // Without group columns, the end is reached when the single group has been done, not at the
    // end of the input. So an empty input still yields one row: COUNT is 0 and the other
    // aggregates are NULL.
    if (wholeInput ? wholeInputDone_ : Input()->Eof()) {
      eof_ = true;
      return;
    }
    wholeInputDone_ = true;
    // The key is read only from an existing row.
    if (!Input()->Eof()) key_->ReadKey();
    ResetAggregates();
    if (wholeInput) {
      AccumulateWholeInput();
    } else {
      // Reads the run of rows equal to that key. This leaves the input on the first row of the
      // next group, whose key is read on the next pass.
      while (!Input()->Eof() && key_->SameKey()) {
        AccumulateRow();
        Input()->Next();
      }
    }
    // A group that HAVING rejects is skipped, and the loop forms the next one.
    if (!PassesHaving()) continue;
    EvaluateRow();
    eof_ = false;
    return;
  }
}

void TDUDAOGroupBy::ResetAggregates() {
  for (auto& item : items_) item->ResetAggregate();
  if (having_) having_->ResetAggregate();
}

void TDUDAOGroupBy::AccumulateRow() {
  for (auto& item : items_) item->Accumulate();
  if (having_) having_->Accumulate();
}

void TDUDAOGroupBy::AccumulateWholeInput() {
  if (!rowCounts_.empty()) {
    // The input's row count is added at once: with 6 rows, every count receives 6 without reading
    // any row.
    const int64_t rows = Input()->RecordCount();
    for (TDUDExprNodeAggregated* count : rowCounts_) count->AccumulateRows(rows);
    return;
  }
  for (; !Input()->Eof(); Input()->Next()) AccumulateRow();
}

void TDUDAOGroupBy::ReadStreamColumn(TDUDVariant& value, int column) {
  // at() throws std::out_of_range for a column past the select list.
  value.Assign(row_.at(static_cast<size_t>(column)), false);
}

}  // namespace dud
