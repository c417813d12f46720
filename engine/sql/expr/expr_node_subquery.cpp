/*
 * Runs a query nested in an expression and answers the scalar, IN and EXISTS questions about its
 * rows. The constructor parses the tokens once into a statement of its own. Run executes that
 * statement and keeps the first visible column of each result row in rows_. GetValue, Contains and
 * RowValues all read rows_. Whether later calls must run the query again is decided by whether the
 * last run read the enclosing row; the binding methods forward to that enclosing row. FirstColumn
 * gives the declared type and size, building an operator tree when none has been executed yet.
 */
#include "engine/sql/expr/expr_node_subquery.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/sql/statements/sql_union.h"

namespace dud {

TDUDExprNodeSubquery::TDUDExprNodeSubquery(const std::vector<TToken>& tokens, const TDUDQueryContext& query,
                                           bool oneColumn)
    : TDUDExprNode(ekNone, {}), query_(query), lexer_(TDUDLexer::OfTokens(tokens)), oneColumn_(oneColumn) {
  statement_ = std::make_unique<TDUDSQLUnion>(lexer_, query_);
  statement_->ParseQuery();
  // The enclosing row is attached before any execution so that references to the outer query read
  // from it; the columns it names are collected for CanEvaluateIn.
  statement_->SetEnclosingRow(&enclosingRow_);
  enclosingColumns_ = statement_->UndeclaredQualifiedColumns();
}

TDUDExprNodeSubquery::~TDUDExprNodeSubquery() = default;

namespace {

// The one ordering used both to sort the rows and to search them; std::binary_search is only valid
// with the comparator the range was sorted by.
bool LessIgnoringCase(const TDUDVariant& a, const TDUDVariant& b) {
  return a.Compare(b, false, false, true) == crLess;
}

}  // namespace

void TDUDExprNodeSubquery::RequireOneColumn(size_t count) {
  if (count != 1) RaiseError(20246, static_cast<int>(count));
}

void TDUDExprNodeSubquery::Run(bool firstRowOnly) {
  // A rerun is skipped only for an uncorrelated query whose last run read every row, or when one
  // row is enough. Example: EXISTS runs with firstRowOnly, leaving complete_ false; a later full
  // Run executes again to read all rows.
  if (ran_ && !correlated_ && (complete_ || firstRowOnly)) return;
  bool readOnly = false;
  statement_->Execute(false, readOnly);
  TDUDAO& result = *statement_->OperatorTree();
  const std::vector<int>& columns = result.VisibleColumns();
  // Only scalar, IN and quantified uses check the column count; EXISTS accepts any.
  if (oneColumn_) RequireOneColumn(columns.size());
  rows_.clear();
  // Dropping the sorted copy makes SortedRows rebuild it from this run's rows.
  sortedRows_.reset();
  TDUDVariant value;
  complete_ = true;
  for (result.First(); !result.Eof(); result.Next()) {
    // A row is still counted when there is no visible column; it then holds a default-constructed
    // value.
    if (!columns.empty()) result.GetColumnValue(value, columns.front());
    rows_.push_back(value);
    if (firstRowOnly) {
      complete_ = false;
      break;
    }
  }
  // Correlation is known only after a run, from whether the query read the enclosing row; so the
  // first call always executes.
  correlated_ = enclosingRow_.Used();
  ran_ = true;
}

bool TDUDExprNodeSubquery::Contains(const TDUDVariant& value) {
  // The previous answer is reused only for an uncorrelated query and a value of the same type that
  // compares equal to the last probe.
  const bool sameProbe = probe_ && !correlated_ && probe_->DataType() == value.DataType() &&
                         probe_->Compare(value, true, false, false) == crEqual;
  if (sameProbe) return probeAnswer_;
  // A correlated query's rows change with every run, so it is never sorted.
  const std::vector<TDUDVariant>* sorted = correlated_ ? nullptr : SortedRows(value.DataType());
  if (sorted != nullptr) {
    // A NULL value is never found, and the sorted copy holds no NULL rows.
    probeAnswer_ =
        !value.IsNull() && std::binary_search(sorted->begin(), sorted->end(), value, LessIgnoringCase);
  } else {
    // Linear scan for correlated queries, mixed row types, or a value of another type. NULL rows
    // never match. Example: rows {1, 'x'} mix types, so every probe scans.
    probeAnswer_ = std::ranges::any_of(rows_, [&](const TDUDVariant& row) {
      return !row.IsNull() && value.Compare(row, true, false, true) == crEqual;
    });
  }
  probe_ = std::make_unique<TDUDVariant>(value);
  return probeAnswer_;
}

// Built once per run. The first non-NULL row fixes the type; a row of another type marks the set
// unusable and stops the build. Later calls then return none without rebuilding. Example: rows
// {NULL, 5, 3} give INTEGER and {3, 5}; a string probe still gets none.
const std::vector<TDUDVariant>* TDUDExprNodeSubquery::SortedRows(TDUDBaseFieldType type) {
  if (!sortedRows_) {
    sortedRows_.emplace();
    sortedType_ = bftUnknown;
    for (const TDUDVariant& row : rows_) {
      if (row.IsNull()) continue;
      if (sortedRows_->empty()) sortedType_ = row.DataType();
      if (row.DataType() != sortedType_) {
        sortedType_ = bftUnknown;
        break;
      }
      sortedRows_->push_back(row);
    }
    // Values of one type compare without conversion, so their order is the one every probe of
    // that type is compared in.
    if (sortedType_ != bftUnknown) std::ranges::sort(*sortedRows_, LessIgnoringCase);
  }
  return sortedType_ != bftUnknown && sortedType_ == type ? &*sortedRows_ : nullptr;
}

const TDUDVariant& TDUDExprNodeSubquery::GetValue() {
  Run();
  // Run without firstRowOnly reads every row, so a second row is always seen and raises 20247.
  if (rows_.size() > 1) RaiseError(20247);
  if (rows_.empty())
    SetNullResult(BaseTypeOf(GetDataType()));
  else
    result_ = rows_.front();
  return result_;
}

void TDUDExprNodeSubquery::BindToOperators(TDUDExprRowSource* primary, TDUDExprRowSource* secondary,
                                           TDUDExprRowSource*) {
  enclosingRow_.BindToOperators(primary, secondary);
}

void TDUDExprNodeSubquery::BindToCursor(TDUDLocalCursor& cursor, TDUDExprRowSource*) {
  enclosingRow_.BindToCursor(cursor);
}

void TDUDExprNodeSubquery::SetRecordBuffer(const uint8_t* record) { enclosingRow_.SetRecordBuffer(record); }

// The result is cached in a mutable member, so the first answer stays for the node's life. Without
// an executed tree, a tree is built only to read column metadata and is freed on return. The
// one-column check applies here whatever oneColumn_ says.
const std::pair<TDUDAdvancedFieldType, int32_t>& TDUDExprNodeSubquery::FirstColumn() const {
  if (firstColumn_) return *firstColumn_;
  std::unique_ptr<TDUDAO> built;
  TDUDAO* tree = statement_->OperatorTree();
  if (tree == nullptr) {
    TDUDBaseTables tables;
    built = statement_->BuildOperatorTree(false, tables);
    tree = built.get();
  }
  const std::vector<int>& columns = tree->VisibleColumns();
  RequireOneColumn(columns.size());
  firstColumn_ = std::make_unique<std::pair<TDUDAdvancedFieldType, int32_t>>(tree->ColumnType(columns.front()),
                                                                            tree->ColumnSize(columns.front()));
  return *firstColumn_;
}

TDUDAdvancedFieldType TDUDExprNodeSubquery::GetDataType() const { return FirstColumn().first; }

int32_t TDUDExprNodeSubquery::GetDataSize() const { return FirstColumn().second; }

// Every outer column must be found at least once in the source; a query without outer references
// can be evaluated anywhere.
bool TDUDExprNodeSubquery::CanEvaluateIn(const TDUDExprRowSource& source) const {
  return std::ranges::all_of(enclosingColumns_, [&](const auto& column) {
    return !source.FindColumns(column.first, column.second).empty();
  });
}

}  // namespace dud
