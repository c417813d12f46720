/*
 * Builds a join operator. The constructor resolves the equi-join pairs into the key columns of
 * outer_ and inner_, lays out the output columns (left visible, then right, with merged pairs
 * optional) and binds the condition to both inputs. Once the inputs are open, InputOpened may swap
 * the sides so the smaller input drives, then sorts both on their keys. ReadStreamColumn maps
 * output columns back to the sides, filling an Absent side with NULLs, or for a merged column with
 * the right input's value.
 */
#include "engine/sql/ops/ao_join.h"

#include <algorithm>
#include <utility>

#include "engine/core/errors.h"
#include "engine/core/text.h"

namespace dud {

namespace {

// Where a column of an equi-join pair lives: input 0 (left) or 1 (right), or -1 when no input
// has exactly one column of the name; `matches` counts the columns of the name that were seen.
struct PairColumn {
  int input = -1;
  int column = -1;
  size_t matches = 0;
};

PairColumn Locate(const TDUDSelectListItem& item, TDUDAO& preferred, int preferredNumber, TDUDAO& other,
                  int otherNumber) {
  PairColumn where;
  for (auto [input, number] : {std::pair{&preferred, preferredNumber}, std::pair{&other, otherNumber}}) {
    const std::vector<int> found = input->FindColumns(item.TableName, item.ColumnName);
    // The preferred input wins as soon as it holds exactly one column of the name. Otherwise its
    // match count is added and the other input is tried: with k found twice on the left and once
    // on the right, the right input is returned with matches 1.
    if (found.size() == 1) return {number, found.front(), 1};
    where.matches += found.size();
  }
  return where;
}

}  // namespace

TDUDAOJoin::TDUDAOJoin(std::unique_ptr<TDUDAO> left, std::unique_ptr<TDUDAO> right, TDUDJoinType type,
                       const TDUDFields& leftColumns, const TDUDFields& rightColumns,
                       std::unique_ptr<TDUDExpression> condition, bool mergePairs)
    : TDUDAO(left->SessionName()), type_(type), condition_(std::move(condition)) {
  SetInputs(std::move(left), std::move(right));
  outer_.Input = Input();
  // Outer starts as the left input. LEFT keeps its unmatched rows, RIGHT keeps the inner side's,
  // and FULL keeps both.
  outer_.KeepUnmatched = type_ == jtLeft || type_ == jtFull;
  inner_.Input = RightInput();
  inner_.KeepUnmatched = type_ == jtRight || type_ == jtFull;
  // ResolvePairs must run before AddColumns, which reads both key lists to find merge partners.
  ResolvePairs(leftColumns, rightColumns);
  AddColumns(mergePairs);
  // The result table needs distinct field names; qualified references still find both columns.
  MakeUniqueColumnNames();
  // The condition binds to the two inputs' columns, not to this operator's renamed output columns.
  if (condition_) condition_->BindToOperators(Input(), RightInput(), nullptr);
}

TDUDAOJoin::~TDUDAOJoin() = default;

TDUDFieldLink TDUDAOJoin::JoinedColumn(TDUDAO& input, int column) {
  TDUDFieldLink link = PassedColumn(input, column);
  const TDUDFieldLink& passed = input.Column(column);
  if (passed.Renamed) {
    link.ColumnName = passed.ColumnName;
    link.DisplayName = passed.DisplayName;
    link.Renamed = true;
  }
  return link;
}

void TDUDAOJoin::AddColumns(bool mergePairs) {
  const std::vector<int>& leftVisible = Input()->VisibleColumns();
  for (int column : leftVisible) AddColumn(JoinedColumn(*Input(), column));
  // Left columns occupy outputs [0, leftColumnCount_); ReadStreamColumn uses this bound to tell a
  // column's side.
  leftColumnCount_ = ColumnCount();
  for (int column : RightInput()->VisibleColumns()) {
    // This runs before any swap, so inner_ is still the right input. With inner_.Key {5},
    // outer_.Key {0} and leftVisible {0, 1}, right column 5 merges into output 0.
    const auto pair = std::ranges::find(inner_.Key, column);
    const auto left = pair == inner_.Key.end()
                          ? leftVisible.end()
                          : std::ranges::find(leftVisible, outer_.Key[static_cast<size_t>(pair - inner_.Key.begin())]);
    if (!mergePairs || left == leftVisible.end()) {
      AddColumn(JoinedColumn(*RightInput(), column));
      continue;
    }
    const TDUDFieldLink& link = RightInput()->Column(column);
    // A merged right column adds no output column; it can only be reached through FindColumns.
    merged_.push_back({link.TableName, link.ShownName(), column, static_cast<int>(left - leftVisible.begin())});
  }
}

const TDUDAOJoin::MergedColumn* TDUDAOJoin::MergedInto(int output) const {
  const auto found = std::ranges::find(merged_, output, &MergedColumn::Output);
  return found == merged_.end() ? nullptr : &*found;
}

std::vector<int> TDUDAOJoin::FindColumns(std::string_view table, std::string_view column) const {
  std::vector<int> found = TDUDAO::FindColumns(table, column);
  // Direct matches take precedence, so the merged names are consulted only when no output column
  // answers the reference.
  if (!found.empty()) return found;
  for (const MergedColumn& merged : merged_)
    if ((table.empty() || AsciiEqualIgnoringCase(table, merged.TableName)) &&
        AsciiEqualIgnoringCase(column, merged.ColumnName))
      found.push_back(merged.Output);
  return found;
}

void TDUDAOJoin::ResolvePairs(const TDUDFields& leftColumns, const TDUDFields& rightColumns) {
  if (leftColumns.size() != rightColumns.size())
    RaiseError(10330, static_cast<int>(leftColumns.size()), static_cast<int>(rightColumns.size()));
  for (size_t i = 0; i < leftColumns.size(); ++i) {
    const TDUDSelectListItem& first = leftColumns[i];
    const TDUDSelectListItem& second = rightColumns[i];
    PairColumn a = Locate(first, *Input(), 0, *RightInput(), 1);
    // FieldExists is 1 when the name was found but was ambiguous in both inputs, and 0 when it is
    // absent.
    if (a.input < 0)
      RaiseError(10331, first.TableName, first.ColumnName, static_cast<int>(i), a.matches > 0 ? 1 : 0);
    PairColumn b = Locate(second, *RightInput(), 1, *Input(), 0);
    if (b.input < 0)
      RaiseError(10332, second.TableName, second.ColumnName, static_cast<int>(i), b.matches > 0 ? 1 : 0);
    if (a.input == b.input) RaiseError(10334, first.ColumnName, second.ColumnName, a.column, b.column);
    // After this, a is always the left column and b the right one, whichever order the pair was
    // written in.
    if (a.input == 1) std::swap(a, b);
    outer_.Key.push_back(a.column);
    inner_.Key.push_back(b.column);
  }
}

std::string TDUDAOJoin::PlanStep() const {
  static const char* const kTypeNames[] = {"cross", "inner", "left", "right", "full"};
  // The names are indexed by the enum's values 0 to 4.
  std::string step = std::string(kTypeNames[type_]) + " join";
  step += outer_.Key.empty() ? ", every pair of rows" : ", merged on sorted join columns";
  if (swapped_) step += ", the right input driving";
  if (condition_) step += ", condition tested per pair";
  return step;
}

void TDUDAOJoin::InputOpened() {
  // The input with fewer rows drives the merge where that cannot change the result's rows. An
  // empty left input drives in any case, and its count spares counting the right one (which may
  // mean testing a filter on every row).
  const bool eitherDrives = type_ == jtInner || type_ == jtFull;
  // For CROSS, LEFT and RIGHT, leftRows is 0, so neither input is counted and no swap happens. An
  // empty left input also skips counting the right one. Example: an inner join with 5 left rows
  // and 2 right rows swaps.
  if (const int64_t leftRows = eitherDrives ? Input()->RecordCount() : 0;
      leftRows > 0 && RightInput()->RecordCount() < leftRows) {
    // Whole Sides are swapped, so Input, Key and KeepUnmatched move together; swapped_ lets
    // ReadStreamColumn map output columns back.
    std::swap(outer_, inner_);
    swapped_ = true;
  }
  // Without pairs, every key is empty and equal, so no sort is needed.
  if (outer_.Key.empty()) return;
  outer_.Input->SortByColumns(outer_.Key);
  inner_.Input->SortByColumns(inner_.Key);
}

int64_t TDUDAOJoin::StreamRecordCount() {
  int64_t count = 0;
  // Counting runs the whole stream and leaves it at its end.
  for (StreamFirst(); !StreamEof(); StreamNext()) ++count;
  return count;
}

void TDUDAOJoin::ReadStreamColumn(TDUDVariant& value, int column) {
  const bool leftColumn = column < leftColumnCount_;
  // Left columns belong to outer_ unless the sides were swapped, in which case they belong to
  // inner_.
  const Side& side = leftColumn != swapped_ ? outer_ : inner_;
  if (!side.Absent)
    TDUDAO::ReadStreamColumn(value, column);
  else if (const MergedColumn* merged = leftColumn ? MergedInto(column) : nullptr)
    RightInput()->GetColumnValue(value, merged->RightColumn);
  else
    value = TDUDVariant(BaseTypeOf(Column(column).AdvancedType));
}

}  // namespace dud
