// Leaves of an expression tree: a constant (a literal or a parameter's value) and a column
// reference.
#pragma once

#include <string>

#include "engine/sql/expr/expr_node.h"

namespace dud {

class TDUDTableData;

class TDUDExprNodeConst : public TDUDExprNode {
 public:
  explicit TDUDExprNodeConst(TDUDVariant value);

  const TDUDVariant& GetValue() override { return result_; }
  // The constant itself, for rewrites before evaluation (Prepare of a comparison).
  TDUDVariant& Value() { return result_; }
  // The value's own type; 30283 for a value without a type.
  TDUDAdvancedFieldType GetDataType() const override;
  // The characters of a string constant.
  int32_t GetDataSize() const override;
};

// A column reference: `table` (a table name or alias, possibly empty) and `column`. Bound either to
// a row source's output column, or to a field of a cursor's table, read from the record image given
// by SetRecordBuffer without copying (BLOB, MEMO and WIDEMEMO contents come through a BLOB stream,
// as BLOB, STRING and WIDESTRING values).
class TDUDExprNodeField : public TDUDExprNode {
 public:
  TDUDExprNodeField(std::string table, std::string column);

  const std::string& TableName() const { return table_; }
  const std::string& ColumnName() const { return column_; }
  // "table.column", or the column alone.
  std::string QualifiedName() const;
  // A reference to a column of the enclosing query (a correlated subquery's).
  bool OuterReference() const { return outer_; }
  void SetOuterReference(bool outer) { outer_ = outer; }
  // Makes this an outer reference to the column of the enclosing query's row (a correlated
  // subquery's), which later binding against the subquery's own sources leaves in place.
  void BindToEnclosingRow(TDUDExprRowSource& row, int column);
  // The bound source and its column number (none and -1 when bound to a cursor or unbound).
  TDUDExprRowSource* BoundSource() const { return source_; }
  int ColumnNumber() const { return columnNo_; }
  // The field of `table` the reference reads when it is bound to a cursor on that table; else -1.
  int FieldNoIn(const TDUDTableData& table) const;

  // 30196 while bound to nothing (or to a cursor without a record buffer).
  const TDUDVariant& GetValue() override;
  // One match in `primary`, else one in `secondary`; an outer reference then in `outer`; 30197
  // when nothing binds it.
  void BindToOperators(TDUDExprRowSource* primary, TDUDExprRowSource* secondary,
                       TDUDExprRowSource* outer) override;
  // The table's field of that name, else its visible field (30115); an outer reference the table
  // lacks binds to `outer`.
  void BindToCursor(TDUDLocalCursor& cursor, TDUDExprRowSource* outer) override;
  void SetRecordBuffer(const uint8_t* record) override { record_ = record; }
  // The column's declared type (30284 while unbound) and size.
  TDUDAdvancedFieldType GetDataType() const override;
  int32_t GetDataSize() const override;
  // Outer references are fixed for the whole inner query, so they can be read anywhere.
  bool CanEvaluateIn(const TDUDExprRowSource& source) const override;
  bool UsesOnlyTable(std::string_view table) const override;
  void ReplaceSelectListReferences(const std::vector<TDUDSelectListItem>& selectList) override;

 private:
  void BindToSource(TDUDExprRowSource& source, int column);
  // Reads the bound cursor field from the record image into the result.
  void ReadRecordField();
  void ReadBlobField();

  std::string table_;
  std::string column_;
  bool outer_ = false;
  bool enclosing_ = false;
  TDUDExprRowSource* source_ = nullptr;
  int columnNo_ = -1;
  TDUDLocalCursor* cursor_ = nullptr;
  int fieldNo_ = -1;  // the physical field of the cursor's table
  const uint8_t* record_ = nullptr;
};

}  // namespace dud
