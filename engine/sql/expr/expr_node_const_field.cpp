/*
 * Implements constant and column-reference leaves. A constant holds its value in result_ from
 * construction. A column reference is bound to exactly one of two targets: a row source's column
 * (source_, columnNo_) or a cursor's physical field (cursor_, fieldNo_). Each binding path clears
 * the other pair, and GetValue, GetDataType and GetDataSize read whichever pair is set. A cursor
 * binding also needs SetRecordBuffer before evaluation. A binding to the enclosing row is fixed:
 * later BindToOperators and BindToCursor calls return without change.
 */
#include "engine/sql/expr/expr_node_const_field.h"

#include <algorithm>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/dataset/local_cursor.h"
#include "engine/sql/expr/expr_cursor_field.h"
#include "engine/sql/ops/ao_fields.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/table_data.h"

namespace dud {

// There are no operands; the value lives in result_, so GetValue returns it without work.
TDUDExprNodeConst::TDUDExprNodeConst(TDUDVariant value) : TDUDExprNode(ekNone, {}) {
  result_ = std::move(value);
}

TDUDAdvancedFieldType TDUDExprNodeConst::GetDataType() const {
  return DeclaredTypeOf(result_.DataType());
}

int32_t TDUDExprNodeConst::GetDataSize() const {
  // A negative string length is clamped to 0.
  return IsStringBaseType(result_.DataType()) ? std::max(result_.StringLength(), 0) : 0;
}

TDUDExprNodeField::TDUDExprNodeField(std::string table, std::string column)
    : TDUDExprNode(ekNone, {}), table_(std::move(table)), column_(std::move(column)) {}

std::string TDUDExprNodeField::QualifiedName() const {
  // Example: table "t" and column "a" give "t.a"; an empty table gives "a".
  return table_.empty() ? column_ : table_ + "." + column_;
}

// Clears the cursor binding so that GetValue reads from the source.
void TDUDExprNodeField::BindToSource(TDUDExprRowSource& source, int column) {
  source_ = &source;
  columnNo_ = column;
  cursor_ = nullptr;
  fieldNo_ = -1;
}

void TDUDExprNodeField::BindToEnclosingRow(TDUDExprRowSource& row, int column) {
  BindToSource(row, column);
  outer_ = true;
  // Setting enclosing_ turns later binding calls into no-ops.
  enclosing_ = true;
}

void TDUDExprNodeField::BindToOperators(TDUDExprRowSource* primary, TDUDExprRowSource* secondary,
                                        TDUDExprRowSource* outer) {
  if (enclosing_) return;
  // Sources are tried in the order primary, secondary, then outer (only for an outer reference).
  // Null sources are skipped. Zero or several matches in a source move on to the next, and if no
  // source binds the name it raises 30197.
  std::vector<TDUDExprRowSource*> candidates{primary, secondary};
  if (outer_) candidates.push_back(outer);
  for (TDUDExprRowSource* source : candidates) {
    if (source == nullptr) continue;
    const std::vector<int> columns = source->FindColumns(table_, column_);
    if (columns.size() == 1) return BindToSource(*source, columns.front());
  }
  RaiseError(30197, QualifiedName());
}

void TDUDExprNodeField::BindToCursor(TDUDLocalCursor& cursor, TDUDExprRowSource* outer) {
  if (enclosing_) return;
  int fieldNo = cursor.PhysicalFieldDefs.IndexOfName(column_);
  // Falls back to the outer source only when the table has neither a physical nor a visible field
  // of that name.
  if (fieldNo < 0 && outer_ && outer != nullptr && cursor.VisibleFieldDefs.IndexOfName(column_) < 0) {
    const std::vector<int> columns = outer->FindColumns(table_, column_);
    if (columns.size() == 1) return BindToSource(*outer, columns.front());
  }
  if (fieldNo < 0)
    fieldNo = cursor.VisibleFieldDefs.Item(CursorVisibleFieldIndex(cursor, column_)).PhysicalFieldIndex;
  source_ = nullptr;
  columnNo_ = -1;
  cursor_ = &cursor;
  fieldNo_ = fieldNo;
}

int TDUDExprNodeField::FieldNoIn(const TDUDTableData& table) const {
  // -1 when bound to a source or to a cursor on another table.
  return cursor_ != nullptr && cursor_->TableData() == &table ? fieldNo_ : -1;
}

const TDUDVariant& TDUDExprNodeField::GetValue() {
  if (source_ != nullptr) {
    source_->GetColumnValue(result_, columnNo_);
  } else if (cursor_ != nullptr && record_ != nullptr && cursor_->TableData() != nullptr) {
    ReadRecordField();
  } else {
    RaiseError(30196);
  }
  return result_;
}

void TDUDExprNodeField::ReadRecordField() {
  const TDUDFieldDef& field = cursor_->PhysicalFieldDefs.Item(fieldNo_);
  // The NULL flag is tested first, so a NULL field's bytes are never read.
  if (IsFieldNull(record_, fieldNo_)) {
    result_.SetNull(field.BaseType());
  } else if (IsBlobBaseType(field.BaseType())) {
    ReadBlobField();
  } else {
    result_.SetData(record_ + field.MemoryOffset, field.MemoryDataSize(), false, field.BaseType());
  }
}

void TDUDExprNodeField::ReadBlobField() {
  TDUDTableData* table = cursor_->TableData();
  // The table opens a BLOB on the cursor's current buffer; for the time of the call that is the
  // record being evaluated. A stream opened for reading leaves the record as it is.
  struct CurrentBufferSwap {
    TDUDLocalCursor& cursor;
    uint8_t* saved;
    ~CurrentBufferSwap() { cursor.CurrentBuffer = saved; }
  } swap{*cursor_, cursor_->CurrentBuffer};
  cursor_->CurrentBuffer = const_cast<uint8_t*>(record_);
  const std::unique_ptr<TDUDLocalBLOBStream> stream = table->OpenBlob(*cursor_, false, bomRead, fieldNo_);
  // Sized from the stream, then shrunk to the count actually read.
  std::vector<uint8_t> bytes(static_cast<size_t>(stream->Size()));
  bytes.resize(static_cast<size_t>(stream->Read(bytes.data(), static_cast<int64_t>(bytes.size()))));

  const TDUDBaseFieldType type = cursor_->PhysicalFieldDefs.Item(fieldNo_).BaseType();
  if (type == bftMemo) {
    TDUDVariant text(bftString);
    text.SetAnsiString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    result_ = std::move(text);
  } else if (type == bftWideMemo) {
    // Little-endian 16-bit units; an odd trailing byte is dropped. Example: 7 bytes give 3 units.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) units[i] = LoadLE<char16_t>(bytes.data() + 2 * i);
    TDUDVariant text(bftWideString);
    text.SetWideString(units);
    result_ = std::move(text);
  } else if (bytes.empty()) {
    // An empty BLOB reads as NULL, unlike MEMO and WIDEMEMO, which yield empty strings.
    result_.SetNull(type);
  } else {
    result_.SetData(bytes.data(), static_cast<int32_t>(bytes.size()), true, type);
  }
}

TDUDAdvancedFieldType TDUDExprNodeField::GetDataType() const {
  TDUDAdvancedFieldType type = aftUnknown;
  if (source_ != nullptr) type = source_->ColumnType(columnNo_);
  if (cursor_ != nullptr) type = cursor_->PhysicalFieldDefs.Item(fieldNo_).AdvancedType();
  // Neither binding yields a type while unbound, so this raises 30284.
  if (type == aftUnknown) RaiseError(30284);
  return type;
}

int32_t TDUDExprNodeField::GetDataSize() const {
  if (source_ != nullptr) return source_->ColumnSize(columnNo_);
  if (cursor_ != nullptr) return cursor_->PhysicalFieldDefs.Item(fieldNo_).Size();
  // An unbound reference has size 0.
  return 0;
}

bool TDUDExprNodeField::CanEvaluateIn(const TDUDExprRowSource& source) const {
  // A non-outer reference must resolve in the source.
  return outer_ || source.Resolves(table_, column_);
}

bool TDUDExprNodeField::UsesOnlyTable(std::string_view table) const {
  // Compares the table qualifier without regard to case; an empty qualifier matches only an empty
  // name.
  return AsciiEqualIgnoringCase(table_, table);
}

void TDUDExprNodeField::ReplaceSelectListReferences(const std::vector<TDUDSelectListItem>& selectList) {
  // Only an unqualified name is rewritten. The first plain, aliased select item whose alias
  // matches it supplies the item's table and column.
  if (!table_.empty()) return;
  for (const TDUDSelectListItem& item : selectList) {
    if (item.IsExpression || item.AllColumns || item.Alias.empty()) continue;
    if (!AsciiEqualIgnoringCase(item.Alias, column_)) continue;
    table_ = item.TableName;
    column_ = item.ColumnName;
    return;
  }
}

}  // namespace dud
