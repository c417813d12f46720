// Searches of the local cursor: the key search on the current index and Locate by field values.
// Both find the first record, in the cursor's order, that passes the cursor's range and filter;
// found, the cursor stands on it with the record in CurrentBuffer, else it stays where it was.
#include "engine/core/field_types.h"
#include "engine/dataset/local_cursor.h"
#include "engine/sql/expr/expr_cursor_field.h"
#include "engine/storage/tables/table_data.h"

namespace dud {
namespace {

// A NULL key matches only NULL; with `partial` a string matches when it begins with the key.
bool ValueMatches(const TDUDVariant& stored, const TDUDVariant& key, bool caseInsensitive, bool partial) {
  if (stored.IsNull() || key.IsNull()) return stored.IsNull() && key.IsNull();
  if (partial && IsStringBaseType(stored.DataType()) && IsStringBaseType(key.DataType())) {
    return stored.StringLength() >= key.StringLength() && stored.Compare(key, false, true, caseInsensitive) == 0;
  }
  return stored.Compare(key, false, false, caseInsensitive) == 0;
}

}  // namespace

void TDUDLocalCursor::TakeFoundRecord() {
  if (CurrentBuffer == nullptr) return;
  SetBufferRecordID(CurrentBuffer, CurrentRecordID);
  SetBufferFlag(CurrentBuffer, bfCurrent);
}

bool TDUDLocalCursor::FindKey(int searchMode) {
  TableAccess access(*this);
  const bool found = OpenedTable().FindKey(*this, searchMode);
  if (found) TakeFoundRecord();
  return found;
}

bool TDUDLocalCursor::Locate(const std::vector<std::string>& fieldNames, const std::vector<TDUDVariant>& values,
                             bool caseInsensitive, bool partial) {
  if (fieldNames.size() != values.size()) RaiseError(30112, fieldNames.size(), values.size());
  std::vector<int> fields;
  for (const std::string& name : fieldNames) fields.push_back(CursorVisibleFieldIndex(*this, name));
  TableAccess access(*this);
  const bool found = OpenedTable().Locate(*this, [&](const uint8_t* record, RecordID) {
    for (size_t k = 0; k < fields.size(); ++k) {
      if (!ValueMatches(FieldValue(record, fields[k], false), values[k], caseInsensitive, partial)) return false;
    }
    return true;
  });
  if (found) TakeFoundRecord();
  return found;
}

}  // namespace dud
