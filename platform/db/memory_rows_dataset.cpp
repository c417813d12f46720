/*
 * Serves a dataset from rows_, a vector of rows in insertion order, each with a unique id taken
 * from the increasing counter nextId_. A record buffer (RowBuffer) holds a copy of one row's
 * values and its id, and position_ is the cursor that GetRecord moves across rows_, skipping rows
 * outside the master range or refused by OnFilterRecord. Bookmarks, edits, posts and deletes find
 * their row again by id, so they still work after other rows have been inserted or removed and
 * indexes have shifted. Whenever the master's key values change, masterValues_ is refreshed and
 * the dataset restarts at First.
 */
#include "platform/db/memory_rows_dataset.h"

#include <cstring>

#include "platform/db/data_source.h"
#include "platform/db/names.h"
#include "platform/os/code_page.h"
#include "platform/os/locale.h"

namespace db {

struct TMemoryRowsDataSet::RowBuffer : TRecordBuffer {
  std::vector<Variant> values;
  int64_t id = -1;  // the row shown; for an inserted buffer the row it stands before
  // bfInserted marks a buffer for a new row, which InternalPost places before the row given by id.
  TBookmarkFlag flag = bfCurrent;
};

namespace {

// Text types are compared with the locale's collation in KeyMatches; every other type is compared
// by value.
bool IsTextType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftGuid || type == ftMemo ||
         type == ftFmtMemo;
}

// Whether a stored value matches a search key: text by the locale's collation (optionally ignoring
// case, optionally as a prefix), everything else by value. A null key matches only null.
bool KeyMatches(const Variant& stored, const Variant& key, bool text, TLocateOptions options) {
  if (VarIsNull(key) || VarIsNull(stored)) return VarIsNull(key) && VarIsNull(stored);
  if (text) {
    const std::u16string value = os::Utf8ToUtf16(VarToString(stored));
    const std::u16string wanted = os::Utf8ToUtf16(VarToString(key));
    // With partialKey, only the leading part of the stored text, as long as the key, is compared.
    // For example, key "ka" matches "Kaas" when case is ignored, but a stored text shorter than
    // the key never matches.
    if (options.partialKey && value.size() < wanted.size()) return false;
    const std::u16string_view compared =
        options.partialKey ? std::u16string_view(value).substr(0, wanted.size()) : std::u16string_view(value);
    return os::EngineLocale().Compare(compared, wanted, options.caseInsensitive) == 0;
  }
  // Booleans and byte strings are compared in their own form. Everything else is compared as a
  // double, so integer 2 matches key 2.0.
  if (std::holds_alternative<bool>(stored)) return VarToBool(stored) == VarToBool(key);
  if (std::holds_alternative<Bytes>(stored)) return VarToBytes(stored) == VarToBytes(key);
  try {
    return VarToDouble(stored) == VarToDouble(key);
  } catch (const EConvertError&) {
    // A value that cannot be converted to a number, such as a text key against a numeric column,
    // counts as no match instead of an error.
    return false;
  }
}

}  // namespace

TMemoryRowsDataSet::TMemoryRowsDataSet() : masterLink_(*this) {
  // The master link calls back on every master change and when it is disabled; both handlers
  // re-range the rows and move to First.
  masterLink_.OnMasterChange = [this] { MasterChanged(); };
  masterLink_.OnMasterDisable = [this] { MasterDisabled(); };
}

TMemoryRowsDataSet::~TMemoryRowsDataSet() { CloseForDestruction(); }

TMemoryRowsDataSet::RowBuffer& TMemoryRowsDataSet::Cast(TRecordBuffer& buffer) {
  return static_cast<RowBuffer&>(buffer);
}

const TMemoryRowsDataSet::RowBuffer& TMemoryRowsDataSet::Cast(const TRecordBuffer& buffer) {
  return static_cast<const RowBuffer&>(buffer);
}

void TMemoryRowsDataSet::AppendRow(std::vector<Variant> values) {
  // The value count must equal the definition count. Each appended row gets the next id, so ids
  // stay unique and increasing.
  if (static_cast<int>(values.size()) != FieldDefs().Count()) {
    DatabaseError("A row needs " + std::to_string(FieldDefs().Count()) + " values, not " +
                      std::to_string(values.size()),
                  Name());
  }
  rows_.push_back({nextId_++, std::move(values)});
}

void TMemoryRowsDataSet::SetMasterSource(TDataSource* source) {
  // IsLinkedTo is checked first, so a source that would close a loop of data links is refused
  // before the link changes.
  if (IsLinkedTo(source)) DatabaseError("Circular datalinks are not allowed", Name());
  masterLink_.SetDataSource(source);
}

void TMemoryRowsDataSet::SetFilter(std::string filter) {
  // A non-empty expression is always refused. Only the empty string reaches the base class.
  if (!filter.empty()) DatabaseError("Filter expressions are not supported by this dataset", Name());
  TDataSet::SetFilter(std::move(filter));
}

void TMemoryRowsDataSet::SetFiltered(bool filtered) {
  // Changing filtering re-reads from the first record, because the current row may no longer pass.
  if (Active()) CheckBrowseMode();
  TDataSet::SetFiltered(filtered);
  if (Active()) First();
}

// ----- Opening and reading

void TMemoryRowsDataSet::InternalOpen() {
  // position_ -1 means before the first row, so the first gmNext read starts at index 0.
  OpenFields();
  open_ = true;
  position_ = -1;
  masterRange_ = false;
  // The master's current values are captured once at open. Without an active link that has fields,
  // all rows are in range.
  if (masterLink_.Active() && !masterLink_.Fields().empty()) {
    masterValues_.clear();
    for (const TField* field : masterLink_.Fields()) masterValues_.push_back(field->Value());
    masterRange_ = true;
  }
}

std::unique_ptr<TRecordBuffer> TMemoryRowsDataSet::AllocRecordBuffer() {
  auto buffer = std::make_unique<RowBuffer>();
  // One null per field definition, matching the layout of a stored row.
  buffer->values.assign(FieldDefs().Count(), Null{});
  return buffer;
}

void TMemoryRowsDataSet::InternalInitRecord(TRecordBuffer& buffer) {
  RowBuffer& row = Cast(buffer);
  row.values.assign(FieldDefs().Count(), Null{});
  // Id -1 matches no stored row, because ids start at 1.
  row.id = -1;
}

// The k-th master value is compared with the detail field named k-th in DetailFields. A null
// master value, or fewer detail names than master values, hides every row, and an unknown detail
// name raises an error.
bool TMemoryRowsDataSet::InMasterRange(const StoredRow& row) const {
  if (!masterRange_) return true;
  const std::vector<std::string> names = SplitNames(detailFields_);
  for (size_t k = 0; k < masterValues_.size(); ++k) {
    if (VarIsNull(masterValues_[k]) || k >= names.size()) return false;
    const int index = FieldDefs().IndexOf(names[k]);
    if (index < 0) DatabaseError("Field '" + names[k] + "' not found", Name());
    if (!KeyMatches(row.values[index], masterValues_[k], IsTextType(FieldDefs().Items(index).DataType()), {})) {
      return false;
    }
  }
  return true;
}

void TMemoryRowsDataSet::Fill(TRecordBuffer& buffer, int index) const {
  RowBuffer& row = Cast(buffer);
  row.values = rows_[index].values;
  row.id = rows_[index].id;
  row.flag = bfCurrent;
}

// The master range is checked first, so OnFilterRecord is only consulted for rows in range,
// reading the values that Fill copied into scratch.
bool TMemoryRowsDataSet::Visible(int index, TRecordBuffer& scratch) {
  if (!InMasterRange(rows_[index])) return false;
  Fill(scratch, index);
  return RecordPassesFilter(scratch);
}

// gmCurrent succeeds only when position_ is on a visible row. gmNext and gmPrior scan outward from
// position_ and leave it past the end (RowCount()) or before the start (-1) when nothing is found.
TGetResult TMemoryRowsDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) {
  switch (mode) {
    case gmCurrent:
      if (position_ >= 0 && position_ < RowCount() && Visible(position_, buffer)) return grOK;
      if (doCheck) DatabaseError("Record not found", Name());
      return grError;
    case gmNext:
      // From -1 the scan starts at 0; from row 3 it starts at 4.
      for (int i = std::max(position_ + 1, 0); i < RowCount(); ++i) {
        if (Visible(i, buffer)) {
          position_ = i;
          return grOK;
        }
      }
      position_ = RowCount();
      return grEOF;
    case gmPrior:
      // After InternalLast, position_ is RowCount(), so the scan starts at the last row. From -1
      // the loop does not run and the result is BOF.
      for (int i = std::min(position_, RowCount()) - 1; i >= 0; --i) {
        if (Visible(i, buffer)) {
          position_ = i;
          return grOK;
        }
      }
      position_ = -1;
      return grBOF;
  }
  return grError;
}

// Scans every row through the master range and OnFilterRecord, so each call costs one filter pass
// per row.
std::vector<int> TMemoryRowsDataSet::VisibleRows() {
  std::vector<int> visible;
  auto scratch = AllocRecordBuffer();
  for (int i = 0; i < RowCount(); ++i) {
    if (Visible(i, *scratch)) visible.push_back(i);
  }
  return visible;
}

// Linear search by id; -1 when the row has been deleted.
int TMemoryRowsDataSet::IndexOfId(int64_t id) const {
  for (int i = 0; i < RowCount(); ++i) {
    if (rows_[i].id == id) return i;
  }
  return -1;
}

// ----- Positions and bookmarks

void TMemoryRowsDataSet::InternalSetToRecord(TRecordBuffer& buffer) {
  const int index = IndexOfId(Cast(buffer).id);
  // An unknown id leaves the cursor past the end, where no record is current.
  position_ = index >= 0 ? index : RowCount();
}

TBookmarkFlag TMemoryRowsDataSet::GetBookmarkFlag(const TRecordBuffer& buffer) const { return Cast(buffer).flag; }

void TMemoryRowsDataSet::SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) { Cast(buffer).flag = flag; }

// A bookmark is the raw bytes of the row's 64-bit id, so it keeps pointing at the same row while
// indexes shift.
TBookmark TMemoryRowsDataSet::GetBookmarkData(const TRecordBuffer& buffer) const {
  TBookmark bookmark(sizeof(int64_t));
  const int64_t id = Cast(buffer).id;
  std::memcpy(bookmark.data(), &id, sizeof id);
  return bookmark;
}

void TMemoryRowsDataSet::SetBookmarkData(TRecordBuffer& buffer, const TBookmark& bookmark) {
  int64_t id = -1;
  // A bookmark of any other size gives id -1, which matches no row.
  if (bookmark.size() == sizeof id) std::memcpy(&id, bookmark.data(), sizeof id);
  Cast(buffer).id = id;
}

void TMemoryRowsDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  RowBuffer probe;
  SetBookmarkData(probe, bookmark);
  const int index = IndexOfId(probe.id);
  // An unknown row leaves the source nowhere, so that reading the current record fails.
  position_ = index >= 0 ? index : RowCount();
}

int TMemoryRowsDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  // An empty bookmark sorts after a non-empty one, and two empty bookmarks are equal. Otherwise
  // bookmarks compare by the rows' current indexes, where a deleted row's -1 sorts first.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : a.empty() ? 1 : -1;
  RowBuffer first, second;
  const_cast<TMemoryRowsDataSet*>(this)->SetBookmarkData(first, a);
  const_cast<TMemoryRowsDataSet*>(this)->SetBookmarkData(second, b);
  const int x = IndexOfId(first.id), y = IndexOfId(second.id);
  return x > y ? 1 : x < y ? -1 : 0;
}

bool TMemoryRowsDataSet::BookmarkValid(const TBookmark& bookmark) const {
  if (bookmark.empty() || !Active()) return false;
  RowBuffer probe;
  const_cast<TMemoryRowsDataSet*>(this)->SetBookmarkData(probe, bookmark);
  const int index = IndexOfId(probe.id);
  // Valid only if the row still exists and is visible; probe doubles as the scratch buffer for the
  // filter.
  return index >= 0 && const_cast<TMemoryRowsDataSet*>(this)->Visible(index, probe);
}

int TMemoryRowsDataSet::RecordCount() const {
  if (!Active()) return 0;
  // Counts visible rows, so the master range and OnFilterRecord lower the count.
  return static_cast<int>(const_cast<TMemoryRowsDataSet*>(this)->VisibleRows().size());
}

int TMemoryRowsDataSet::RecNo() const {
  const TRecordBuffer* buffer = StateBuffer();
  // There is no number while inserting, nor for a buffer flagged anything but current, such as a
  // BOF/EOF placeholder.
  if (!Active() || State() == dsInsert || buffer == nullptr || Cast(*buffer).flag != bfCurrent) return -1;
  const std::vector<int> visible = const_cast<TMemoryRowsDataSet*>(this)->VisibleRows();
  const int index = IndexOfId(Cast(*buffer).id);
  for (size_t i = 0; i < visible.size(); ++i) {
    // Returns the 1-based position among visible rows, not among all stored rows.
    if (visible[i] == index) return static_cast<int>(i) + 1;
  }
  return -1;
}

void TMemoryRowsDataSet::InternalSetRecNo(int recNo) {
  const std::vector<int> visible = VisibleRows();
  if (visible.empty()) return;
  // recNo is clamped to the visible range: with 3 visible rows, 0 goes to row 1 and 10 goes to row
  // 3.
  position_ = visible[std::clamp(recNo, 1, static_cast<int>(visible.size())) - 1];
}

// ----- Changing rows

void TMemoryRowsDataSet::InternalEdit() {
  // Editing fails if the row shown was deleted since it was read.
  if (IndexOfId(Cast(*ActiveBuffer()).id) < 0) DatabaseError("Record not found", Name());
}

void TMemoryRowsDataSet::InternalPost() {
  RowBuffer& buffer = Cast(*ActiveBuffer());
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    const TFieldDef& def = FieldDefs().Items(i);
    const TField* field = FindField(def.Name());
    // A value is required if either the definition or the field says so. The message uses the
    // field's display label when a field exists.
    if ((def.Required() || (field != nullptr && field->Required())) && VarIsNull(buffer.values[i])) {
      DatabaseError("Field '" + (field != nullptr ? field->DisplayLabel() : def.Name()) + "' must have a value",
                    Name());
    }
  }
  if (State() == dsEdit) {
    const int index = IndexOfId(buffer.id);
    if (index < 0) DatabaseError("Record not found", Name());
    // Edit writes the buffer back into the row with the same id, keeping that id.
    rows_[index].values = buffer.values;
    position_ = index;
    return;
  }
  // An inserted buffer goes before the row it stands before. For example, if that row is at index
  // 2, the new row takes index 2 and the old one moves to 3. Any other new row is appended, and
  // both cases get a fresh id.
  const int before = buffer.flag == bfInserted ? IndexOfId(buffer.id) : -1;
  const int at = before >= 0 ? before : RowCount();
  rows_.insert(rows_.begin() + at, StoredRow{nextId_++, buffer.values});
  position_ = at;
}

void TMemoryRowsDataSet::InternalDelete() {
  const int index = IndexOfId(Cast(*ActiveBuffer()).id);
  if (index < 0) DatabaseError("Record not found", Name());
  rows_.erase(rows_.begin() + index);
  // position_ keeps the deleted index, which now holds the following row, or RowCount() if the
  // last row was deleted.
  position_ = index;
}

Variant TMemoryRowsDataSet::GetFieldData(const TField& field, const TRecordBuffer& buffer) const {
  // FieldNo counts from one, while values are indexed from zero; at() checks the range.
  return Cast(buffer).values.at(field.FieldNo() - 1);
}

void TMemoryRowsDataSet::SetFieldData(const TField& field, TRecordBuffer& buffer, const Variant& value) {
  Cast(buffer).values.at(field.FieldNo() - 1) = value;
}

void TMemoryRowsDataSet::DoOnNewRecord() {
  if (masterRange_) {
    const std::vector<TField*> details = GetFieldList(detailFields_);
    // New records inside a master range get the master values in their detail fields before the
    // base handler runs, so OnNewRecord sees them already set.
    for (size_t k = 0; k < details.size() && k < masterValues_.size(); ++k) details[k]->SetValue(masterValues_[k]);
  }
  TDataSet::DoOnNewRecord();
}

// ----- Searching

int TMemoryRowsDataSet::Find(std::string_view keyFields, const std::vector<Variant>& keyValues,
                             TLocateOptions options) {
  // Key fields and key values must be equal in number. Rows are scanned in visible order, and the
  // first row matching every key wins.
  const std::vector<TField*> fields = GetFieldList(keyFields);
  if (fields.size() != keyValues.size()) {
    DatabaseError("Count of key fields (" + std::to_string(fields.size()) + ") not equal to count of key values (" +
                      std::to_string(keyValues.size()) + ")",
                  Name());
  }
  auto scratch = AllocRecordBuffer();
  for (int index : VisibleRows()) {
    Fill(*scratch, index);
    const std::vector<Variant> values = FieldValuesOf(*scratch, fields);
    bool all = true;
    for (size_t k = 0; k < fields.size() && all; ++k) {
      all = KeyMatches(values[k], keyValues[k], IsTextType(fields[k]->DataType()), options);
    }
    if (all) return index;
  }
  return -1;
}

bool TMemoryRowsDataSet::Locate(std::string_view keyFields, const std::vector<Variant>& keyValues,
                                TLocateOptions options) {
  // BeforeScroll fires even when nothing is found. A miss leaves position_ unchanged and fires no
  // AfterScroll.
  Fire(BeforeScroll);
  CheckBrowseMode();
  const int index = Find(keyFields, keyValues, options);
  if (index < 0) return false;
  position_ = index;
  Resync(true, true);
  Fire(AfterScroll);
  return true;
}

std::vector<Variant> TMemoryRowsDataSet::Lookup(std::string_view keyFields, const std::vector<Variant>& keyValues,
                                                std::string_view resultFields) {
  const std::vector<TField*> results = GetFieldList(resultFields);
  // Lookup uses default options and does not move the cursor. A miss gives one null per result
  // field.
  const int index = Find(keyFields, keyValues, {});
  if (index < 0) return std::vector<Variant>(results.size(), Null{});
  auto scratch = AllocRecordBuffer();
  Fill(*scratch, index);
  return FieldValuesOf(*scratch, results);
}

// ----- Following the master

void TMemoryRowsDataSet::MasterChanged() {
  // Browse mode is checked first, before the new key is compared.
  CheckBrowseMode();
  std::vector<Variant> values;
  for (const TField* field : masterLink_.Fields()) values.push_back(field->Value());
  // The same key as before keeps the current position instead of jumping to First.
  if (masterRange_ && values == masterValues_) return;
  masterValues_ = std::move(values);
  masterRange_ = true;
  First();
}

void TMemoryRowsDataSet::MasterDisabled() {
  // Without an active range there is nothing to widen. Otherwise all rows become visible again,
  // starting from First.
  if (!masterRange_) return;
  CheckBrowseMode();
  masterRange_ = false;
  masterValues_.clear();
  First();
}

}  // namespace db
