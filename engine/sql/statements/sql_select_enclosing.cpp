// A SELECT as a subquery: the column references that name columns of the enclosing query's row.
#include <algorithm>

#include "engine/core/text.h"
#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/sql/statements/sql_select.h"

namespace dud {
namespace {

// Walks the operands down to column references. A reference the subquery's own source resolves is
// left alone, and one that the enclosing row resolves to exactly one column is bound there, so an
// ambiguous or unknown name stays unbound.
void BindEnclosing(TDUDExprNode& node, const TDUDExprRowSource& source, TDUDExprRowSource& enclosing) {
  auto* column = dynamic_cast<TDUDExprNodeField*>(&node);
  if (column == nullptr) {
    for (TDUDExprNodePtr& operand : node.Operands()) BindEnclosing(*operand, source, enclosing);
    return;
  }
  if (!source.FindColumns(column->TableName(), column->ColumnName()).empty()) return;
  const std::vector<int> found = enclosing.FindColumns(column->TableName(), column->ColumnName());
  if (found.size() == 1) column->BindToEnclosingRow(enclosing, found.front());
}

// Whether the reference or a reference inside it names the table or alias.
bool Declares(const TDUDTableReference& reference, const std::string& name) {
  // A join declares whatever either side declares; any other reference matches by the name it is
  // known by or by its table name, ignoring ASCII case.
  if (reference.Kind == trkJoin) return Declares(*reference.Left, name) || Declares(*reference.Right, name);
  return AsciiEqualIgnoringCase(reference.ReferenceName(), name) || AsciiEqualIgnoringCase(reference.TableName, name);
}

void AddQualified(TDUDExprNode& node, const std::vector<std::unique_ptr<TDUDTableReference>>& from,
                  std::vector<std::pair<std::string, std::string>>& columns) {
  // Operands are visited first, so nested references are added before their parent. Unqualified
  // references are never added, and duplicates are kept.
  for (TDUDExprNodePtr& operand : node.Operands()) AddQualified(*operand, from, columns);
  const auto* column = dynamic_cast<const TDUDExprNodeField*>(&node);
  if (column == nullptr || column->TableName().empty()) return;
  if (std::ranges::any_of(from, [&](const auto& reference) { return Declares(*reference, column->TableName()); }))
    return;
  columns.emplace_back(column->TableName(), column->ColumnName());
}

}  // namespace

void TDUDSQLSelect::BindEnclosingReferences(TDUDExpression& expression, const TDUDAO& source) const {
  // Does nothing outside a subquery or for an empty expression.
  if (EnclosingRow() != nullptr && expression.Root() != nullptr)
    BindEnclosing(*expression.Root(), source, *EnclosingRow());
}

void TDUDSQLSelect::AddUndeclaredQualifiedColumns(std::vector<std::pair<std::string, std::string>>& columns) const {
  for (const TDUDSelectListItem& item : selectList_)
    if (item.Expression && item.Expression->Root() != nullptr) AddQualified(*item.Expression->Root(), from_, columns);
  // The conditions are read as written, before any alias replacement.
  for (const TDUDExpression* condition : {where_.get(), having_.get()})
    if (condition != nullptr && condition->Root() != nullptr) AddQualified(*condition->Root(), from_, columns);
}

}  // namespace dud
