/*
 * Derives index scan conditions from a condition tree. The tree is split into conjuncts once, and
 * each conjunct is then offered to every index in turn. Each conjunct decides for itself, through
 * CanUseIndexColumn and AddScanConditions, whether and how it bounds an index column. This code
 * only chains equalities across an index's columns and records which conjuncts the conditions
 * express exactly. A conjunct stays exact once any index has marked it, and the tree counts as
 * exact when every conjunct was marked.
 */
#include "engine/sql/expr/expr_index_use.h"

#include <algorithm>
#include <vector>

#include "engine/sql/expr/expr_index_use_context.h"
#include "engine/sql/expr/expr_node_boolean.h"
#include "engine/storage/tables/table_data.h"

namespace dud {
namespace {

void CollectConjuncts(TDUDExprNode& node, std::vector<TDUDExprNode*>& conjuncts) {
  // Only a boolean AND node is flattened; any other node reporting ekAnd stays a single conjunct.
  if (node.Kind() == ekAnd && dynamic_cast<TDUDExprNodeBoolean*>(&node) != nullptr) {
    for (int i = 0; i < node.OperandCount(); ++i) CollectConjuncts(node.Operand(i), conjuncts);
  } else {
    conjuncts.push_back(&node);
  }
}

class IndexUse {
 public:
  explicit IndexUse(TDUDExprNode& root) {
    CollectConjuncts(root, conjuncts_);
    exact_.assign(conjuncts_.size(), false);
  }

  // The conditions on one index: a bound from each conjunct usable at the first column.
  void Derive(TDUDIndexUseContext& context, TDUDScanSearchConditionArray& out) {
    for (size_t first = 0; first < conjuncts_.size(); ++first) {
      TDUDExprNode& conjunct = *conjuncts_[first];
      if (!conjunct.CanUseIndexColumn(0, context)) continue;
      TDUDScanSearchConditionArray added;
      if (conjunct.AddScanConditions(added, context)) exact_[first] = true;
      // Only a lone equality is extended. For example, N = 3 AND S = 'thee' on index N_S gives one
      // equality over two columns. A range, or a conjunct that adds two conditions, stays on the
      // first column.
      if (added.Count() == 1 && added.Item(0).Comparison == scEqual) Extend(added.Item(0), first, context);
      for (int i = 0; i < added.Count(); ++i) out.Add(std::move(added.Item(i)));
    }
  }

  bool EveryConjunctExact() const {
    return std::ranges::all_of(exact_, [](bool exact) { return exact; });
  }

 private:
  // Takes equalities on the index's following columns into the key of an equality on its first
  // column, as long as each next column has one.
  void Extend(TDUDScanSearchCondition& equality, size_t first, TDUDIndexUseContext& context) {
    std::vector<uint8_t> key(equality.Key(), equality.Key() + equality.KeySize());
    std::vector<bool> used(conjuncts_.size(), false);
    used[first] = true;
    const int columns = static_cast<int>(context.Index.Columns.size());
    for (int position = 1; position < columns; ++position) {
      size_t next = 0;
      while (next < conjuncts_.size() &&
             (used[next] || !conjuncts_[next]->CanUseIndexColumn(position, context)))
        ++next;
      if (next == conjuncts_.size()) break;
      used[next] = true;
      if (conjuncts_[next]->AddScanConditionValue(key.data(), position, context)) exact_[next] = true;
      // Each further index column widens the key prefix by one. The loop stops at the first column
      // that no unused conjunct can bound, because a key prefix cannot skip a column.
      equality.ColumnCount = position + 1;
    }
    equality.SetKey(key.data(), static_cast<int32_t>(key.size()));
  }

  std::vector<TDUDExprNode*> conjuncts_;
  // Whether the conditions derived so far imply the conjunct.
  std::vector<bool> exact_;
};

}  // namespace

bool DeriveIndexConditions(TDUDExprNode& root, const TDUDTableData& table, int32_t sessionID,
                           TDUDScanSearchConditionArray& out) {
  IndexUse use(root);
  const TDUDIndexDefs& indexes = table.IndexManager().IndexDefs();
  for (int i = 0; i < indexes.Count(); ++i) {
    TDUDIndexUseContext context{table, indexes.Item(i), sessionID};
    use.Derive(context, out);
  }
  return use.EveryConjunctExact();
}

}  // namespace dud
