// TDUDAOTableExpr: a projection of its input that computes the select-list items, optionally
// DISTINCT. A plain column item passes its input column through; any other item is an expression
// evaluated on the input's current row, declared with the expression's type and size. The
// operator materializes its rows when it opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/ops/ao_base.h"

namespace dud {

// One select-list item: a value expression and the alias it shows as (empty: none).
struct TDUDSelectItem {
  std::unique_ptr<TDUDExpression> Expression;
  std::string Alias;
};

class TDUDAOTableExpr : public TDUDAO {
 public:
  // Binds every item to the input's columns (30197 for an unknown column) and names the output
  // columns uniquely.
  TDUDAOTableExpr(std::unique_ptr<TDUDAO> input, std::vector<TDUDSelectItem> items, bool distinct = false);

  void StreamFirst() override { Input()->First(); }
  void StreamNext() override { Input()->Next(); }
  bool StreamEof() override { return Input()->Eof(); }
  int64_t StreamRecordCount() override { return Input()->RecordCount(); }

 protected:
  std::string PlanStep() const override { return Distinct() ? "select list, distinct" : "select list"; }
  bool ReadsInputOnce() const override { return true; }
};

}  // namespace dud
