// Building the source of a SELECT from its FROM list: stored tables, derived tables and joins.
// Conditions are pushed as deep as they may go, but never into the side of an outer join that
// supplies NULLs: a condition tested there would drop that side's rows before the join, and the
// join would then emit NULLs where the condition should have removed whole rows.
#include <algorithm>

#include "engine/core/errors.h"
#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/sql/ops/ao_join.h"
#include "engine/sql/ops/ao_single_row.h"
#include "engine/sql/ops/ao_table.h"
#include "engine/sql/ops/ao_top_row_count.h"
#include "engine/sql/statements/sql_select.h"
#include "engine/sql/statements/sql_statement_database.h"
#include "engine/sql/statements/sql_union.h"

namespace dud {

namespace {

// NATURAL: the columns both sides show under the same name, each found once on either side.
void CommonColumns(const TDUDAO& left, const TDUDAO& right, TDUDFields& leftColumns, TDUDFields& rightColumns) {
  for (int number : left.VisibleColumns()) {
    const TDUDFieldLink& column = left.Column(number);
    const std::string& name = column.ShownName();
    if (left.FindColumns(column.TableName, name).size() != 1 || right.FindColumns({}, name).size() != 1) continue;
    leftColumns.emplace_back(column.TableName, name);
    rightColumns.emplace_back(std::string(), name);
  }
}

void CheckColumns(TDUDExprNode& node, std::initializer_list<const TDUDAO*> sources) {
  if (const auto* column = dynamic_cast<const TDUDExprNodeField*>(&node)) {
    if (column->OuterReference()) return;
    size_t found = 0;
    for (const TDUDAO* source : sources) found += source->FindColumns(column->TableName(), column->ColumnName()).size();
    if (found > 1) RaiseError(10406, column->QualifiedName());
    return;
  }
  for (const TDUDExprNodePtr& operand : node.Operands()) CheckColumns(*operand, sources);
}

void Append(std::vector<TDUDAO*>& to, const std::vector<TDUDAO*>& operators) {
  to.insert(to.end(), operators.begin(), operators.end());
}

// The FROM item (its number in `items`) that a column of a join tree over the items comes from,
// and the column's number there.
std::pair<size_t, int> ItemColumnOf(const TDUDAO& source, int column,
                                    const std::vector<const TDUDAO*>& items) {
  const auto item = std::ranges::find(items, &source);
  if (item != items.end()) return {static_cast<size_t>(item - items.begin()), column};
  const TDUDFieldLink& link = source.Column(column);
  return ItemColumnOf(*link.SourceAO, link.SourceColumn, items);
}

// Shows the columns of a join tree over the items, built in another order, in the items' order
// and named as the joins in that order name them: each column keeps its item's name and, when an
// earlier column has that name, gets a unique alias.
void ShowColumnsInItemOrder(TDUDAO& top, const std::vector<const TDUDAO*>& items) {
  struct Shown {
    size_t item;
    int position;  // among the item's visible columns
    int column;
    int itemColumn;
  };
  std::vector<Shown> shown;
  for (int column : top.VisibleColumns()) {
    const auto [item, itemColumn] = ItemColumnOf(top, column, items);
    const std::vector<int>& visible = items[item]->VisibleColumns();
    const auto position = static_cast<int>(std::ranges::find(visible, itemColumn) - visible.begin());
    shown.push_back({item, position, column, itemColumn});
  }
  std::ranges::sort(shown, {}, [](const Shown& s) { return std::pair(s.item, s.position); });
  std::vector<int> order;
  std::vector<std::string> used;
  std::vector<TDUDColumnName> names;
  for (const Shown& s : shown) {
    order.push_back(s.column);
    const std::string name = items[s.item]->Column(s.itemColumn).ShownName();
    used.push_back(UniqueColumnName(used, used.size(), name));
    names.push_back({name, used.back() == name ? std::string() : used.back()});
  }
  top.ShowColumnsAs(order, names);
}

}  // namespace

void TDUDSQLSelect::CheckUnambiguous(const TDUDExpression& expression, std::initializer_list<const TDUDAO*> sources) {
  if (expression.Root() != nullptr) CheckColumns(*expression.Root(), sources);
}

std::unique_ptr<TDUDAO> TDUDSQLSelect::BuildSource(TDUDBaseTables& tables, TDUDExpression& where,
                                                   std::vector<TDUDAO*>& pushTargets) {
  if (from_.empty()) {
    auto row = std::make_unique<TDUDAOSingleRow>(Query().SessionName);
    pushTargets.push_back(row.get());
    return row;
  }
  std::vector<std::unique_ptr<TDUDAO>> waiting;
  std::vector<const TDUDAO*> items;
  for (const auto& reference : from_) {
    waiting.push_back(BuildReference(*reference, tables, pushTargets));
    items.push_back(waiting.back().get());
  }
  std::unique_ptr<TDUDAO> top = std::move(waiting.front());
  waiting.erase(waiting.begin());
  bool reordered = false;
  while (!waiting.empty()) {
    TDUDFields leftColumns, rightColumns;
    size_t next = 0;
    for (size_t i = 0; i < waiting.size() && leftColumns.empty(); ++i) {
      where.TakeJoinPairs(*top, *waiting[i], leftColumns, rightColumns);
      if (!leftColumns.empty()) next = i;
    }
    reordered = reordered || next != 0;
    std::unique_ptr<TDUDAO> right = std::move(waiting[next]);
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(next));
    const TDUDJoinType type = leftColumns.empty() ? jtCross : jtInner;
    top = std::make_unique<TDUDAOJoin>(std::move(top), std::move(right), type, leftColumns, rightColumns, nullptr);
    pushTargets.push_back(top.get());
  }
  if (reordered) ShowColumnsInItemOrder(*top, items);
  return top;
}

std::unique_ptr<TDUDAO> TDUDSQLSelect::BuildReference(const TDUDTableReference& reference, TDUDBaseTables& tables,
                                                      std::vector<TDUDAO*>& pushTargets) {
  if (reference.Kind == trkJoin) return BuildJoin(reference, tables, pushTargets);
  std::unique_ptr<TDUDAO> source;
  if (reference.Kind == trkDerived) {
    source = DerivedSource(reference.Derived->BuildOperatorTree(false, tables), reference.Alias);
  } else if (TDUDExpandedView* view = ExpandView(reference)) {
    source = DerivedSource(view->Build(tables), reference.ReferenceName());
  } else {
    const std::string database = DatabaseFor(reference.DatabaseName, reference.InMemory);
    source = std::make_unique<TDUDAOTable>(Query().SessionName, database, reference.TableName, reference.Alias);
    tables.push_back({database, reference.TableName});
  }
  pushTargets.push_back(source.get());
  return source;
}

std::unique_ptr<TDUDAO> TDUDSQLSelect::DerivedSource(std::unique_ptr<TDUDAO> source, const std::string& name) {
  // TOP keeps its first rows before the outer query's conditions are tested: those go into a
  // copy of the rows above it.
  if (dynamic_cast<TDUDAOSQLTopRowCount*>(source.get()) != nullptr) {
    std::vector<TDUDSelectItem> columns = ColumnItems(*source, {});
    source = std::make_unique<TDUDAOTableExpr>(std::move(source), std::move(columns));
  }
  if (!name.empty()) source->QualifyColumns(name);
  return source;
}

TDUDExpandedView* TDUDSQLSelect::ExpandView(const TDUDTableReference& reference) {
  // Views live in the query's database or in "MEMORY"; a database named in the reference holds
  // tables only.
  if (!reference.DatabaseName.empty()) return nullptr;
  TDUDViewDefinition view;
  TDUDQueryContext context = Query();
  {
    const TDUDStatementDatabase database(context, reference.InMemory);
    if (!database.FindView(reference.TableName, view)) return nullptr;
    context.InMemory = database.InMemory();
  }
  context.ReadNames = nullptr;
  ++context.ViewDepth;
  views_.push_back(std::make_unique<TDUDExpandedView>(view, std::move(context)));
  return views_.back().get();
}

std::unique_ptr<TDUDAO> TDUDSQLSelect::BuildJoin(const TDUDTableReference& join, TDUDBaseTables& tables,
                                                 std::vector<TDUDAO*>& pushTargets) {
  std::vector<TDUDAO*> leftTargets, rightTargets;
  std::unique_ptr<TDUDAO> left = BuildReference(*join.Left, tables, leftTargets);
  std::unique_ptr<TDUDAO> right = BuildReference(*join.Right, tables, rightTargets);
  TDUDFields leftColumns, rightColumns;
  if (join.Natural) CommonColumns(*left, *right, leftColumns, rightColumns);
  for (const TDUDSelectListItem& column : join.Using) {
    leftColumns.emplace_back(std::string(), column.ColumnName);
    rightColumns.emplace_back(std::string(), column.ColumnName);
  }
  std::unique_ptr<TDUDExpression> on;
  if (join.On) {
    on = CopyCondition(join.On);
    CheckUnambiguous(*on, {left.get(), right.get()});
    on->TakeJoinPairs(*left, *right, leftColumns, rightColumns);
  }
  const TDUDJoinType type = join.JoinType;
  const bool outer = type == jtLeft || type == jtRight || type == jtFull;
  // An outer join tests its ON condition on each candidate pair; an inner join's condition may
  // go down into its inputs like a WHERE condition.
  std::unique_ptr<TDUDExpression> condition = outer && on && !on->IsEmpty() ? std::move(on) : nullptr;
  auto joined = std::make_unique<TDUDAOJoin>(std::move(left), std::move(right), type, leftColumns, rightColumns,
                                             std::move(condition), join.Natural || !join.Using.empty());
  std::vector<TDUDAO*> targets;
  if (type != jtRight && type != jtFull) Append(targets, leftTargets);
  if (type != jtLeft && type != jtFull) Append(targets, rightTargets);
  targets.push_back(joined.get());
  if (on) {
    on->PushDown(targets);
    if (!on->IsEmpty()) RaiseError(20270);
  }
  Append(pushTargets, targets);
  return joined;
}

}  // namespace dud
