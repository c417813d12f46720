// System values: ROWNUM, the number of the row being produced (1, 2, 3 ... over the node's life),
// and LASTAUTOINC(table, column), the last auto-increment value this session drew for a column.
#pragma once

#include <memory>
#include <string>

#include "engine/sql/expr/expr_node.h"

namespace dud {

class TDUDTable;

class TDUDExprNodeSystem : public TDUDExprNode {
 public:
  // ROWNUM; the counter starts at 0.
  TDUDExprNodeSystem();
  // LASTAUTOINC: opens the table read-only in the session's database, or in the in-memory database
  // when `inMemory`; a column the table lacks raises 30337.
  TDUDExprNodeSystem(const std::string& sessionName, const std::string& databaseName,
                     const std::string& tableName, const std::string& columnName, bool inMemory);
  ~TDUDExprNodeSystem() override;

  // ROWNUM counts up with every evaluation. LASTAUTOINC gives the value in the column's type (30012
  // when the session drew none). 30338 for a kind this node does not evaluate.
  const TDUDVariant& GetValue() override;
  // ROWNUM: INTEGER; LASTAUTOINC: the column's type.
  TDUDAdvancedFieldType GetDataType() const override;

 private:
  int32_t rowNumber_ = 0;
  std::unique_ptr<TDUDTable> table_;
  std::string columnName_;
  TDUDAdvancedFieldType columnType_ = aftUnknown;
};

}  // namespace dud
