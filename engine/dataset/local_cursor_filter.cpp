// The cursor's filters: the condition of the SQL statement whose result the cursor shows, the
// filter expression parsed from a dataset's filter text, and the dataset's record callback. The storage asks one composed FilterCallback about every record it
// reads for the cursor, so navigation, counts and searches see only the records both accept.
#include "engine/core/errors.h"
#include "engine/dataset/local_cursor.h"
#include "engine/storage/tables/table_data.h"

namespace dud {
namespace {

// The comparison of a LocateValue option (the comparison codes shared with index searches).
TDUDExprKind ComparisonOfOption(int option) {
  switch (option) {
    case 1:
      return ekEqual;
    case 2:
      return ekLess;
    case 3:
      return ekGreater;
    case 4:
      return ekLessOrEqual;
    case 5:
      return ekGreaterOrEqual;
    default:
      RaiseError(30973, option);
  }
}

}  // namespace

void TDUDLocalCursor::SetFilter(const std::string& filterText, bool caseInsensitive, bool partialCompare) {
  filter_.reset();
  InstallFilterCallback();
  auto filter = std::make_unique<TDUDExpression>();
  filter->ParseFilter(*this, filterText, partialCompare, caseInsensitive);
  filter_ = std::move(filter);
  InstallFilterCallback();
}

void TDUDLocalCursor::ClearFilter() {
  filter_.reset();
  InstallFilterCallback();
}

void TDUDLocalCursor::SetRecordCallback(TDUDRecordFilter callback) {
  recordCallback_ = std::move(callback);
  InstallFilterCallback();
}

// The SQL condition leads the record search to index ranges; without one, the filter text does.
void TDUDLocalCursor::InstallFilterCallback() {
  FilterIndexHint = sqlFilter_ ? sqlFilter_.get() : filter_.get();
  if (!sqlFilter_ && !filter_ && !recordCallback_) {
    FilterCallback = nullptr;
    return;
  }
  FilterCallback = [this](const uint8_t* record, RecordID id) {
    if (sqlFilter_ && !sqlFilter_->Evaluate(record, id)) return false;
    if (filter_ && !filter_->Evaluate(record, id)) return false;
    return !recordCallback_ || recordCallback_(record, id);
  };
}

bool TDUDLocalCursor::LocateValue(const std::string& fieldName, const TDUDVariant& value, int option) {
  TDUDExpression search;
  search.BuildFieldComparison(*this, fieldName, value, ComparisonOfOption(option));
  TableAccess access(*this);
  const bool found = OpenedTable().Locate(*this, search);
  if (found) TakeFoundRecord();
  return found;
}

}  // namespace dud
