/*
 * Turns a stored view into an operator tree. The constructor refuses a view nested too deep, then
 * lexes and parses its text as a TDUDSQLUnion on a heap-held context. Build builds that query
 * without a live request and renames its columns when the view names them.
 */
#include "engine/sql/statements/sql_view_expansion.h"

#include "engine/core/errors.h"
#include "engine/sql/ops/ao_table_expr.h"
#include "engine/sql/statements/sql_union.h"

namespace dud {

TDUDExpandedView::TDUDExpandedView(const TDUDViewDefinition& view, TDUDQueryContext context)
    : name_(view.Name),
      columns_(view.Columns),
      context_(std::make_unique<TDUDQueryContext>(std::move(context))) {
  // Checked before any parsing, so a view at ViewDepth 17 raises 31024.
  if (context_->ViewDepth > kMaxDepth) RaiseError(31024, name_, kMaxDepth);
  lexer_ = std::make_unique<TDUDLexer>(view.Text, nullptr);
  lexer_->NextCommand();
  statement_ = std::make_unique<TDUDSQLUnion>(*lexer_, *context_);
  statement_->Parse();
}

TDUDExpandedView::~TDUDExpandedView() = default;

std::unique_ptr<TDUDAO> TDUDExpandedView::Build(TDUDBaseTables& tables) {
  std::unique_ptr<TDUDAO> source = statement_->BuildOperatorTree(false, tables);
  if (columns_.empty()) return source;
  std::vector<TDUDSelectItem> items = TDUDSQLSelect::ColumnItems(*source, {});
  if (items.size() != columns_.size())
    RaiseError(31007, name_, static_cast<int>(columns_.size()), static_cast<int>(items.size()));
  // Example: a view with columns (x, y) over a query giving a, b yields a AS x, b AS y.
  for (size_t i = 0; i < items.size(); ++i) items[i].Alias = columns_[i];
  return std::make_unique<TDUDAOTableExpr>(std::move(source), std::move(items));
}

}  // namespace dud
