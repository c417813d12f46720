/*
 * Computes UNION, EXCEPT and INTERSECT by pairing the two inputs' columns, then either reading the
 * left input and then the right one (UNION ALL) or sorting both on the paired columns and merging
 * them row by row. The constructor checks the kind, builds the pairing, drops the pairs that
 * cannot be ordered, but only when merging, and declares the result columns. InputOpened sorts the
 * inputs once they are open, and StreamFirst and Advance step the two cursors. current_ tells
 * ReadStreamColumn which input the current row comes from, and moveLeft_ and moveRight_ hold the
 * pending steps between calls, so the row just yielded stays readable until the next one is
 * sought.
 */
#include "engine/sql/ops/ao_union.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/sql/ops/ao_paired_rows.h"

namespace dud {

namespace {

// The visible column shown under the name; -1 when there is none.
int VisibleColumnNamed(const TDUDAO& input, const std::string& name) {
  // Returns the first visible column whose shown name matches, ignoring ASCII case; any later
  // column with the same name is never found.
  for (int column : input.VisibleColumns())
    if (AsciiEqualIgnoringCase(input.Column(column).ShownName(), name)) return column;
  return -1;
}

// Byte, blob, graphic and GUID columns have no order, so the merge cannot compare them.
bool Orderable(TDUDAdvancedFieldType type) {
  return type != aftBytes && type != aftVarBytes && type != aftBlob && type != aftGraphic && type != aftGuid;
}

}  // namespace

TDUDAOUnion::TDUDAOUnion(std::unique_ptr<TDUDAO> left, std::unique_ptr<TDUDAO> right, int kind, bool all,
                         bool corresponding, const TDUDFields& correspondingColumns)
    : TDUDAO(left->SessionName()), kind_(kind), all_(all) {
  if (kind != soUnion && kind != soExcept && kind != soIntersect) RaiseError(10336, kind);
  SetInputs(std::move(left), std::move(right));
  if (!corresponding)
    PairByPosition();
  else if (correspondingColumns.empty())
    PairCommonNames();
  else
    PairByName(correspondingColumns);
  // Taken before uncomparable pairs are dropped, so 10339 reports how many pairs there were: a
  // blob-only input paired with itself reports 1.
  const auto candidates = static_cast<int>(leftColumns_.size());
  // UNION ALL never compares rows, so it keeps blob pairs as result columns.
  if (Merges()) DropUncomparablePairs();
  if (leftColumns_.empty()) RaiseError(10339, candidates);
  AddResultColumns();
  SetDistinct(!all_);
}

void TDUDAOUnion::PairByPosition() {
  leftColumns_ = Input()->VisibleColumns();
  rightColumns_ = RightInput()->VisibleColumns();
  // The error carries both counts, for example 2 and 1 for a two-column input against a one-column
  // one.
  if (leftColumns_.size() != rightColumns_.size())
    RaiseError(10338, static_cast<int>(leftColumns_.size()), static_cast<int>(rightColumns_.size()));
}

void TDUDAOUnion::PairByName(const TDUDFields& names) {
  for (const TDUDSelectListItem& item : names) {
    const int left = VisibleColumnNamed(*Input(), item.ColumnName);
    const int right = VisibleColumnNamed(*RightInput(), item.ColumnName);
    if (left < 0 || right < 0) RaiseError(10329, item.ColumnName, item.TableName);
    leftColumns_.push_back(left);
    rightColumns_.push_back(right);
  }
}

// The pairs follow the left input's column order; a left column with no right namesake is skipped
// without error.
void TDUDAOUnion::PairCommonNames() {
  for (int left : Input()->VisibleColumns()) {
    const int right = VisibleColumnNamed(*RightInput(), Input()->Column(left).ShownName());
    if (right < 0) continue;
    leftColumns_.push_back(left);
    rightColumns_.push_back(right);
  }
}

void TDUDAOUnion::DropUncomparablePairs() {
  std::vector<int> left, right;
  for (size_t k = 0; k < leftColumns_.size(); ++k) {
    if (!Orderable(Input()->ColumnType(leftColumns_[k])) ||
        !Orderable(RightInput()->ColumnType(rightColumns_[k])))
      continue;
    left.push_back(leftColumns_[k]);
    right.push_back(rightColumns_[k]);
  }
  leftColumns_ = std::move(left);
  rightColumns_ = std::move(right);
}

void TDUDAOUnion::AddResultColumns() {
  for (size_t k = 0; k < leftColumns_.size(); ++k) {
    const TDUDFieldLink& left = Input()->Column(leftColumns_[k]);
    TDUDFieldLink link;
    link.ColumnName = left.ShownName();
    link.TableName = left.TableName;
    link.AdvancedType = left.AdvancedType;
    // For example, string sizes 5 and 10 give a result column of size 10.
    link.Size = std::max(left.Size, RightInput()->Column(rightColumns_[k]).Size);
    AddColumn(std::move(link));
  }
  // Needed because the names taken from the left input can repeat.
  MakeUniqueColumnNames();
}

std::string TDUDAOUnion::PlanStep() const {
  const char* name = kind_ == soUnion ? "union" : kind_ == soExcept ? "except" : "intersect";
  return std::string(name) + (all_ ? " all" : "") + (Merges() ? ", inputs merged in order" : "");
}

void TDUDAOUnion::InputOpened() {
  if (!Merges()) return;
  // Done here rather than in the constructor because the inputs can be sorted only once they are
  // open.
  Input()->SortByColumns(leftColumns_);
  RightInput()->SortByColumns(rightColumns_);
}

void TDUDAOUnion::StreamFirst() {
  Input()->First();
  RightInput()->First();
  moveLeft_ = moveRight_ = false;
  Advance();
}

int64_t TDUDAOUnion::StreamRecordCount() {
  int64_t count = 0;
  // Counts by walking the whole stream from its first row, so the cursor ends past the last row.
  for (StreamFirst(); !StreamEof(); StreamNext()) ++count;
  return count;
}

void TDUDAOUnion::Advance() {
  TDUDAO& left = *Input();
  TDUDAO& right = *RightInput();
  // The steps are deferred from the previous call so that its row stayed current while it was
  // read.
  if (moveLeft_) left.Next();
  if (moveRight_) right.Next();
  // The row found is taken from `from`; the inputs marked move on before the next search.
  const auto yield = [&](TDUDAO& from, bool moveLeft, bool moveRight) {
    current_ = &from;
    moveLeft_ = moveLeft;
    moveRight_ = moveRight;
  };
  // Stays null, which StreamEof reports as the end, unless a row is yielded below.
  current_ = nullptr;
  for (;;) {
    const bool leftEnd = left.Eof();
    const bool rightEnd = right.Eof();
    if (leftEnd && rightEnd) return;
    if (kind_ == soUnion && (!Merges() || leftEnd || rightEnd)) {
      // UNION ALL, or one input exhausted: the rest of the left input, then of the right one.
      if (!leftEnd)
        yield(left, true, false);
      else
        yield(right, false, true);
      return;
    }
    // INTERSECT ends as soon as either input ends, and EXCEPT as soon as the left one ends.
    if (leftEnd || (rightEnd && kind_ == soIntersect)) return;
    if (rightEnd) {
      yield(left, true, false);  // EXCEPT: nothing left to take a row away
      return;
    }
    const int order = CompareCurrentRows();
    if (kind_ == soUnion) {
      if (order == 0) {
        // An equal right row is passed over; the loop then compares the same left row with the
        // next right one, and yields it once a larger right row or the right end is reached.
        right.Next();
        continue;
      }
      if (order < 0)
        yield(left, true, false);
      else
        yield(right, false, true);
      return;
    }
    if (order > 0) {
      // A right row smaller than the left one cannot match any later left row, because both inputs
      // are sorted.
      right.Next();
      continue;
    }
    if (kind_ == soIntersect && order == 0) {
      // With ALL the matching right row moves on too. Example: three left (1,a) rows against two
      // right ones yield two rows, and the third left row then meets a larger right row and is
      // passed over. Without ALL the right row stays, so every equal left row matches it.
      yield(left, true, all_);
      return;
    }
    if (kind_ == soExcept && order < 0) {
      yield(left, true, false);
      return;
    }
    // INTERSECT passes over a smaller left row; EXCEPT drops a left row that has an equal right
    // one, which with ALL is used up by it.
    left.Next();
    if (kind_ == soExcept && all_) right.Next();
  }
}

int TDUDAOUnion::CompareCurrentRows() {
  ReadColumns(*Input(), leftColumns_, leftValues_);
  ReadColumns(*RightInput(), rightColumns_, rightValues_);
  return CompareRows(leftValues_, rightValues_, [&](size_t pair, const char* reason) {
    // The pair index names the two columns that could not be compared, for example a logical one
    // and a currency one.
    RaiseError(10335, Input()->Column(leftColumns_[pair]).ShownName(),
               RightInput()->Column(rightColumns_[pair]).ShownName(), reason);
  });
}

void TDUDAOUnion::ReadStreamColumn(TDUDVariant& value, int column) {
  const auto k = static_cast<size_t>(column);
  // The result column's index is also the index of its pair, so it picks the matching column of
  // whichever input holds the current row.
  if (current_ == Input())
    Input()->GetColumnValue(value, leftColumns_[k]);
  else
    RightInput()->GetColumnValue(value, rightColumns_[k]);
}

}  // namespace dud
