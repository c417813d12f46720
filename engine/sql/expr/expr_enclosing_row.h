// The row of the enclosing query as a correlated subquery sees it. A subquery node binds this
// source where the node itself is bound (the enclosing query's operators, or the cursor whose
// record images it tests); while the subquery's operator tree is built, a column reference that
// none of the subquery's own sources knows is looked up here, and each column found this way
// becomes a column of this source, read from the enclosing query's current row.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/sql/expr/expr_row_source.h"

namespace dud {

class TDUDEnclosingRow : public TDUDExprRowSource {
 public:
  void BindToOperators(TDUDExprRowSource* primary, TDUDExprRowSource* secondary);
  void BindToCursor(TDUDLocalCursor& cursor);
  void SetRecordBuffer(const uint8_t* record);

  // Whether the subquery asked for a column of the enclosing row, i.e. it is correlated.
  bool Used() const { return !columns_.empty(); }

  // A column of the enclosing row: one match among the operators it is bound to, or a field of the
  // cursor's table (the cursor knows no qualifier; the planner places a subquery only where its
  // qualified references resolve). None when the enclosing row does not know the name.
  std::vector<int> FindColumns(std::string_view table, std::string_view column) const override;
  TDUDAdvancedFieldType ColumnType(int column) const override;
  int32_t ColumnSize(int column) const override;
  void GetColumnValue(TDUDVariant& value, int column) override;

 private:
  bool Knows(std::string_view table, std::string_view column) const;

  TDUDExprRowSource* primary_ = nullptr;
  TDUDExprRowSource* secondary_ = nullptr;
  TDUDLocalCursor* cursor_ = nullptr;
  const uint8_t* record_ = nullptr;
  // The columns asked for so far, each a reference bound where this row is; lookups add to them.
  mutable std::vector<std::unique_ptr<TDUDExprNodeField>> columns_;
};

}  // namespace dud
