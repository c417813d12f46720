/*
 * Evaluates ROWNUM and LASTAUTOINC. The ROWNUM constructor only sets the kind. The LASTAUTOINC
 * constructor opens a read-only table handle, checks that the column exists and records its type,
 * so each GetValue just asks the open table for that column's last value.
 */
#include "engine/sql/expr/expr_node_system.h"

#include "engine/core/errors.h"
#include "engine/dataset/local_cursor.h"
#include "engine/dataset/table_dataset.h"

namespace dud {

TDUDExprNodeSystem::TDUDExprNodeSystem() : TDUDExprNode(ekRowNum, {}) {}

TDUDExprNodeSystem::TDUDExprNodeSystem(const std::string& sessionName, const std::string& databaseName,
                                       const std::string& tableName, const std::string& columnName,
                                       bool inMemory)
    : TDUDExprNode(ekLastAutoinc, {}), table_(std::make_unique<TDUDTable>()), columnName_(columnName) {
  table_->SetSessionName(sessionName);
  if (inMemory) {
    table_->SetInMemory(true);
  } else {
    table_->SetDatabaseName(databaseName);
  }
  table_->SetTableName(tableName);
  table_->SetReadOnly(true);
  table_->Open();
  const TDUDFieldDef* field = table_->Cursor()->VisibleFieldDefs.FindByName(columnName);
  if (field == nullptr) RaiseError(30337, columnName);
  columnType_ = field->AdvancedType();
}

TDUDExprNodeSystem::~TDUDExprNodeSystem() = default;

const TDUDVariant& TDUDExprNodeSystem::GetValue() {
  switch (Kind()) {
    case ekRowNum:
      result_ = TDUDVariant(bftInteger);
      // Pre-increment: the first evaluation gives 1, then 2. The node itself never resets the
      // counter.
      result_.SetInteger(++rowNumber_);
      break;
    case ekLastAutoinc:
      // The variant takes the column's base type, but the value is always set as a large integer.
      result_ = TDUDVariant(BaseTypeOf(columnType_));
      result_.SetLargeInt(table_->LastAutoincValue(columnName_));
      break;
    default:
      RaiseError(30338, ExprKindName(Kind()));
  }
  return result_;
}

TDUDAdvancedFieldType TDUDExprNodeSystem::GetDataType() const {
  // Every kind but LASTAUTOINC reports INTEGER.
  return Kind() == ekLastAutoinc ? columnType_ : aftInteger;
}

}  // namespace dud
