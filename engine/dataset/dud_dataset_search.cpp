// Finding records by field values (Locate, Lookup), the filters (Filter, Filtered,
// FilterOptions, OnFilterRecord) and the framework's find first / next / prior / last. The
// searches run in the cursor; OnFilterRecord is the cursor's record filter while Filtered.
#include "engine/dataset/dud_dataset.h"
#include "engine/dataset/field_values.h"
#include "platform/db/names.h"

namespace dud {

// ----- Locate and Lookup

bool TDUDDataSet::SearchRecord(std::string_view keyFields, const std::vector<db::Variant>& keyValues,
                               db::TLocateOptions options) {
  TDUDLocalCursor& cursor = *Cursor();
  const std::vector<std::string> names = db::SplitNames(keyFields);
  // Each value takes the form of its field, as assigning it to the field would store it.
  std::vector<uint8_t> image(static_cast<size_t>(cursor.RecordBufferSize));
  cursor.InitRecordBuffer(image.data(), false);
  std::vector<TDUDVariant> values(keyValues.size());
  for (size_t k = 0; k < names.size() && k < keyValues.size(); ++k) {
    const int index = cursor.VisibleFieldDefs.IndexOfName(names[k]);
    if (index < 0) continue;  // the cursor names the unknown field
    WriteFieldValue(cursor.VisibleFieldDefs, index, keyValues[k], image.data());
    values[k] = cursor.FieldValue(image.data(), index, true);
  }
  uint8_t* const shown = cursor.CurrentBuffer;
  cursor.CurrentBuffer = nullptr;
  bool found = false;
  try {
    found = cursor.Locate(names, values, options.caseInsensitive, options.partialKey);
  } catch (...) {
    cursor.CurrentBuffer = shown;
    throw;
  }
  cursor.CurrentBuffer = shown;
  return found;
}

bool TDUDDataSet::Locate(std::string_view keyFields, const std::vector<db::Variant>& keyValues,
                         db::TLocateOptions options) {
  Fire(BeforeScroll);
  CheckedCursor(10271);
  CheckBrowseMode();
  CursorPosChanged();
  if (!SearchRecord(keyFields, keyValues, options)) return false;
  Resync(true, true);
  Fire(AfterScroll);
  return true;
}

std::vector<db::Variant> TDUDDataSet::Lookup(std::string_view keyFields, const std::vector<db::Variant>& keyValues,
                                             std::string_view resultFields) {
  TDUDLocalCursor& cursor = CheckedCursor(10061);
  const std::vector<db::TField*> results = GetFieldList(resultFields);
  SavedPosition saved(cursor);
  if (!SearchRecord(keyFields, keyValues, {})) return std::vector<db::Variant>(results.size(), db::Null{});
  const std::unique_ptr<db::TRecordBuffer> scratch = NewBuffer();
  cursor.CurrentBuffer = Cast(*scratch).bytes.data();
  if (cursor.GetRecord(grmCurrent) != grFound) return std::vector<db::Variant>(results.size(), db::Null{});
  return FieldValuesOf(*scratch, results);
}

// ----- Filters

bool TDUDDataSet::FilterAccepts(const uint8_t* record, RecordID id) {
  // Without a handler every record passes: nothing to copy.
  if (!OnFilterRecord) return true;
  const TDUDLocalCursor& cursor = *Cursor();
  // One scratch buffer serves every record asked about; a handler that makes this dataset filter
  // again meanwhile gets a buffer of its own.
  std::unique_ptr<db::TRecordBuffer> scratch = filterScratch_ ? std::move(filterScratch_) : NewBuffer();
  EngineBuffer& buffer = Cast(*scratch);
  std::copy(record, record + cursor.DataSize, buffer.bytes.begin());
  cursor.SetBufferRecordID(buffer.bytes.data(), id);
  cursor.SetBufferFlag(buffer.bytes.data(), bfCurrent);
  const bool accepted = RecordPassesFilter(buffer);
  filterScratch_ = std::move(scratch);
  return accepted;
}

void TDUDDataSet::ApplyFilter() {
  TDUDLocalCursor& cursor = *Cursor();
  if (Filter().empty()) {
    cursor.ClearFilter();
  } else {
    cursor.SetFilter(Filter(), FilterOptions().caseInsensitive, !FilterOptions().noPartialCompare);
  }
  // Asked while Filtered: the handler may be assigned or replaced at any time.
  cursor.SetRecordCallback([this](const uint8_t* record, RecordID id) { return FilterAccepts(record, id); });
}

void TDUDDataSet::CancelFilter() {
  TDUDLocalCursor& cursor = *Cursor();
  cursor.ClearFilter();
  cursor.SetRecordCallback(nullptr);
}

void TDUDDataSet::InternalRefresh() {
  if (Cursor() && Filtered() && OnFilterRecord) Cursor()->RecordBitmap.Reset();
}

void TDUDDataSet::SetFiltered(bool filtered) {
  if (!Active()) {
    db::TDataSet::SetFiltered(filtered);
    return;
  }
  CheckBrowseMode();
  CheckedCursor(10060);
  if (filtered != Filtered()) {
    db::TDataSet::SetFiltered(filtered);
    try {
      if (filtered) {
        ApplyFilter();
      } else {
        CancelFilter();
      }
    } catch (...) {
      db::TDataSet::SetFiltered(!filtered);
      CancelFilter();
      throw;
    }
  }
  First();
}

void TDUDDataSet::SetFilter(std::string filter) {
  if (Active()) CheckBrowseMode();
  db::TDataSet::SetFilter(std::move(filter));
  if (!Active() || !Filtered()) return;
  CheckedCursor(10060);
  ApplyFilter();
  First();
}

void TDUDDataSet::SetFilterOptions(db::TFilterOptions options) {
  if (Active()) CheckBrowseMode();
  db::TDataSet::SetFilterOptions(options);
  if (!Active() || !Filtered()) return;
  CheckedCursor(10060);
  ApplyFilter();
  First();
}

bool TDUDDataSet::FindRecord(bool restart, bool goForward) {
  if (Filtered() || Filter().empty()) return db::TDataSet::FindRecord(restart, goForward);
  // The filter text takes part in the search even while the dataset is not Filtered.
  TDUDLocalCursor& cursor = CheckedCursor(10060);
  cursor.SetFilter(Filter(), FilterOptions().caseInsensitive, !FilterOptions().noPartialCompare);
  bool found = false;
  try {
    found = db::TDataSet::FindRecord(restart, goForward);
  } catch (...) {
    cursor.ClearFilter();
    throw;
  }
  cursor.ClearFilter();
  return found;
}

}  // namespace dud
