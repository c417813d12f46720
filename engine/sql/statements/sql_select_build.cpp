// Building the operator tree of a SELECT. The operators are listed in `chain` as they are put on
// top of each other, so that a condition pushed down goes into the lowest operator that can test it.
#include <algorithm>
#include <iterator>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/sql/ops/ao_group_by.h"
#include "engine/sql/ops/ao_table.h"
#include "engine/sql/ops/ao_top_row_count.h"
#include "engine/sql/statements/sql_select.h"
#include "engine/sql/statements/sql_union.h"

namespace dud {

namespace {

// Whether every column reference of the tree, inside aggregates too, names a column of the source.
bool ReferencesResolve(TDUDExprNode& node, const TDUDExprRowSource& source) {
  // A column already bound to the enclosing query's row counts as resolved. Any other node
  // resolves when all of its operands do, so a node without operands, such as a constant, yields
  // true.
  if (const auto* column = dynamic_cast<const TDUDExprNodeField*>(&node))
    return column->OuterReference() || source.Resolves(column->TableName(), column->ColumnName());
  return std::ranges::all_of(node.Operands(), [&](const TDUDExprNodePtr& operand) {
    return ReferencesResolve(*operand, source);
  });
}

// Creates the operator and records it in chain before handing ownership back; the raw pointer in
// chain stays valid while the returned tree owns the operator.
template <class Operator, class... Arguments>
std::unique_ptr<TDUDAO> PutOnTop(std::vector<TDUDAO*>& chain, Arguments&&... arguments) {
  auto top = std::make_unique<Operator>(std::forward<Arguments>(arguments)...);
  chain.push_back(top.get());
  return top;
}

}  // namespace

std::unique_ptr<TDUDAO> TDUDSQLSelect::BuildOperatorTree(bool requestLive, TDUDBaseTables& tables) {
  std::vector<TDUDAO*> chain;
  // WHERE is handled as a copy with select-list aliases replaced, so where_ is never changed and
  // each build starts afresh. Parts leave the copy as operators take them.
  std::unique_ptr<TDUDExpression> where = CopyCondition(where_);
  std::unique_ptr<TDUDAO> top = BuildSource(tables, *where, chain);
  // References the source does not know are bound to the enclosing row before the ambiguity checks
  // run.
  BindEnclosingReferences(*where, *top);
  CheckUnambiguous(*where, {top.get()});
  for (const TDUDSelectListItem& item : selectList_)
    if (item.Expression) CheckUnambiguous(*item.Expression, {top.get()});
  // Grouping comes from GROUP BY, or from an aggregate in an explicit select list; with SELECT *
  // aggregates are not considered.
  const bool grouping = !groupBy_.empty() || (!allColumns_ && HasAggregateItem());
  const bool tableSource = dynamic_cast<TDUDAOTable*>(top.get()) != nullptr;
  bool listGiven = false, groupingProjection = false;
  // For a table source without grouping, computed items need a projection, and that projection is
  // the final select list. With grouping, a projection goes below it only when GROUP BY names a
  // computed item's alias, so the grouping can read that value by name.
  if ((grouping || tableSource) && HasComputedItem()) {
    if (!grouping) {
      std::vector<TDUDSelectItem> items = Items(*top);
      top = PutOnTop<TDUDAOTableExpr>(chain, std::move(top), std::move(items), distinct_);
      listGiven = true;
    } else if (std::ranges::any_of(selectList_, [&](const TDUDSelectListItem& item) {
                 return item.IsExpression && !item.Alias.empty() && GroupByNames(item.Alias);
               })) {
      top = GroupingProjection(std::move(top));
      chain.push_back(top.get());
      groupingProjection = true;
    }
  }
  where->PushDown(chain);
  if (grouping) {
    top = Group(std::move(top), chain, groupingProjection);
    listGiven = true;
  }
  std::vector<std::pair<std::string, std::string>> aliases;
  // With no projection yet, a bare table narrows its own columns, and any other source gets a
  // projection.
  if (!listGiven) {
    if (auto* table = dynamic_cast<TDUDAOTable*>(top.get())) {
      std::vector<std::string> columns;
      for (const TDUDSelectItem& item : Items(*top)) {
        std::string qualifier, column;
        item.Expression->GetFieldName(qualifier, column);
        // An unknown name is passed on as written, for the table to refuse.
        const std::vector<int> found = top->FindColumns(qualifier, column);
        // For an item v.n whose n the table finds, the stored column name is used; when nothing is
        // found, "v.n" is passed on as written.
        columns.push_back(found.empty()   ? (qualifier.empty() ? column : qualifier + "." + column)
                          : top->Column(found.front()).ColumnName);
        // Each alias maps to the stored name, so the sort specification can order by an alias.
        if (!item.Alias.empty()) aliases.emplace_back(item.Alias, columns.back());
      }
      table->SetSelectList(columns);
    } else {
      std::vector<TDUDSelectItem> items = Items(*top);
      top = PutOnTop<TDUDAOTableExpr>(chain, std::move(top), std::move(items), distinct_);
    }
  }
  ApplySortSpecification(*top, SortSpecification(), aliases);
  where->PushDown(chain);
  if (!where->IsEmpty()) RaiseError(30144);
  // Only a live result may be the base table itself; any other result is a copy with exactly the
  // select list's columns and names. The table keeps the sort order, which the copy follows.
  if (dynamic_cast<TDUDAOTable*>(top.get()) != nullptr && (!requestLive || distinct_ || topCount_ >= 0)) {
    std::vector<TDUDSelectItem> items = Items(*top);
    top = PutOnTop<TDUDAOTableExpr>(chain, std::move(top), std::move(items), distinct_);
  }
  // TOP goes on last, so it counts rows after sorting and DISTINCT.
  if (topCount_ >= 0) top = PutOnTop<TDUDAOSQLTopRowCount>(chain, std::move(top), topCount_, topFirst_);
  return top;
}

// Tables are matched ignoring ASCII case; each item references the column by its shown name and
// has no alias.
std::vector<TDUDSelectItem> TDUDSQLSelect::ColumnItems(const TDUDAO& source, const std::string& table) {
  std::vector<TDUDSelectItem> items;
  for (int number : source.VisibleColumns()) {
    const TDUDFieldLink& column = source.Column(number);
    if (!table.empty() && !AsciiEqualIgnoringCase(table, column.TableName)) continue;
    items.push_back({TDUDExpression::ColumnReference(column.TableName, column.ShownName()), ""});
  }
  return items;
}

// Columns expanded from `*` come first, then the list items in order. An explicit item is copied
// so the statement keeps its own tree, and only expression items get enclosing references bound.
std::vector<TDUDSelectItem> TDUDSQLSelect::Items(const TDUDAO& source) const {
  std::vector<TDUDSelectItem> items;
  if (allColumns_) items = ColumnItems(source, {});
  for (const TDUDSelectListItem& item : selectList_) {
    if (!item.AllColumns) {
      items.push_back({item.Expression->Copy(), item.Alias});
      if (item.IsExpression) BindEnclosingReferences(*items.back().Expression, source);
      continue;
    }
    std::vector<TDUDSelectItem> columns = ColumnItems(source, item.TableName);
    // A t.* whose table contributes no visible column raises 30980 with that table name.
    if (columns.empty()) RaiseError(30980, item.TableName);
    std::ranges::move(columns, std::back_inserter(items));
  }
  return items;
}

std::vector<TDUDSelectItem> TDUDSQLSelect::GroupItems(const TDUDAO& source, bool underProjection) const {
  std::vector<TDUDSelectItem> items = Items(source);
  if (!underProjection) return items;
  // Items are listed one per select-list entry unless `*` or `t.*` expanded; only then do they differ.
  if (allColumns_ || std::ranges::any_of(selectList_, [](const auto& item) { return item.AllColumns; })) return items;
  // Here item i matches select-list entry i. An item whose alias GROUP BY names becomes a plain
  // reference to that alias, as the projection below already computed it.
  for (size_t i = 0; i < selectList_.size(); ++i) {
    const TDUDSelectListItem& item = selectList_[i];
    if (item.IsExpression && !item.Alias.empty() && GroupByNames(item.Alias))
      items[i].Expression = TDUDExpression::ColumnReference({}, item.Alias);
  }
  return items;
}

// The aliased computed items come first, then every visible source column, so the grouping can
// read both the computed values and the raw columns.
std::unique_ptr<TDUDAO> TDUDSQLSelect::GroupingProjection(std::unique_ptr<TDUDAO> source) const {
  std::vector<TDUDSelectItem> items;
  for (const TDUDSelectListItem& item : selectList_)
    if (item.IsExpression && !item.Alias.empty() && GroupByNames(item.Alias))
      items.push_back({item.Expression->Copy(), item.Alias});
  std::ranges::move(ColumnItems(*source, {}), std::back_inserter(items));
  return std::make_unique<TDUDAOTableExpr>(std::move(source), std::move(items));
}

std::unique_ptr<TDUDAO> TDUDSQLSelect::Group(std::unique_ptr<TDUDAO> source, std::vector<TDUDAO*>& chain,
                                             bool underProjection) const {
  // HAVING parts without aggregates are tested on the rows below; the rest on each group, by the
  // grouping (when they read the input's columns) or on its output rows (aliases of its items).
  std::unique_ptr<TDUDExpression> having = CopyCondition(having_);
  having->PushDown(chain);
  std::unique_ptr<TDUDExpression> perGroup;
  // What remains is tested by the grouping itself only when all of its references resolve against
  // the source; otherwise it is kept for the output rows.
  if (!having->IsEmpty() && ReferencesResolve(*having->Root(), *source)) perGroup = std::move(having);
  std::vector<TDUDSelectItem> items = GroupItems(*source, underProjection);
  std::unique_ptr<TDUDAO> grouping =
      PutOnTop<TDUDAOGroupBy>(chain, std::move(source), std::move(items), groupBy_, std::move(perGroup));
  grouping->SetDistinct(distinct_);
  if (having) {
    // The rest is offered to the grouping as an operator that tests its output rows; anything
    // still left raises 20244.
    having->PushDown({grouping.get()});
    if (!having->IsEmpty()) RaiseError(20244);
  }
  return grouping;
}

std::unique_ptr<TDUDExpression> TDUDSQLSelect::CopyCondition(const std::unique_ptr<TDUDExpression>& condition) const {
  // A missing condition becomes an empty expression, so callers can push it and test IsEmpty
  // without a null check. Aliases are replaced only when the select list is explicit.
  std::unique_ptr<TDUDExpression> copy = condition ? condition->Copy() : std::make_unique<TDUDExpression>();
  if (!allColumns_) copy->ReplaceSelectListReferences(selectList_);
  return copy;
}

bool TDUDSQLSelect::GroupByNames(const std::string& alias) const {
  // Only unqualified GROUP BY entries can name an alias, and case is ignored.
  return std::ranges::any_of(groupBy_, [&](const TDUDSelectListItem& column) {
    return column.TableName.empty() && AsciiEqualIgnoringCase(column.ColumnName, alias);
  });
}

bool TDUDSQLSelect::HasComputedItem() const {
  return std::ranges::any_of(selectList_, [](const TDUDSelectListItem& item) {
    // Items with IsExpression unset do not count, and neither do aggregates.
    return item.IsExpression && !item.Expression->IsAggregate();
  });
}

bool TDUDSQLSelect::HasAggregateItem() const {
  return std::ranges::any_of(selectList_, [](const TDUDSelectListItem& item) {
    // An item without an expression does not count.
    return item.Expression && item.Expression->IsAggregate();
  });
}

}  // namespace dud
