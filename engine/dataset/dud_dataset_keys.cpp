// Keys of a dataset's current index: the lookup key of FindKey and FindNearest, the range keys,
// and the set-key state in which index fields are assigned into a key buffer. Six key buffers:
// lookup, range start, range end, the range start and end last given to the cursor, and the
// copy taken when key editing begins (restored by Cancel).
#include <cstring>

#include "engine/dataset/dud_dataset.h"
#include "platform/db/field.h"

namespace dud {
namespace {

// Search modes of the cursor's key search.
constexpr int kSearchEqual = 1, kSearchGreater = 3, kSearchGreaterOrEqual = 5;

}  // namespace

// Index columns are mapped to visible field numbers by name, and SetKeyFields treats a negative
// number as a missing field. With no index name the list stays empty, and key operations then
// raise "No index currently active".
void TDUDDataSet::RebuildKeyDescription() {
  indexFields_.clear();
  const TDUDLocalCursor& cursor = CheckedCursor(10291);
  const TDUDIndexDef* index = cursor.IndexDefs.FindByName(cursor.IndexName());
  if (index == nullptr || cursor.IndexName().empty()) return;
  for (const TDUDIndexColumn& column : index->Columns)
    indexFields_.push_back(cursor.VisibleFieldDefs.IndexOfName(column.FieldName));
}

void TDUDDataSet::AllocateKeyBuffers() {
  const TDUDLocalCursor& cursor = CheckedCursor(10063);
  keyBuffers_.clear();
  // One buffer per TKeyBuffer, each KeyBufferSize bytes (record image plus key header). Each is
  // cleared, so every key starts unmodified and no range counts as applied.
  for (int i = 0; i < kbCount; ++i) {
    keyBuffers_.push_back(std::make_unique<EngineBuffer>(static_cast<size_t>(cursor.KeyBufferSize)));
    ClearKeyBuffer(*keyBuffers_.back());
  }
}

void TDUDDataSet::ClearKeyBuffer(EngineBuffer& key) {
  TDUDLocalCursor& cursor = CheckedCursor(10296);
  // Zeroing before the cursor lays out the image also clears the key header, so KeyModified
  // reports false.
  std::fill(key.bytes.begin(), key.bytes.end(), 0);
  cursor.InitRecordBuffer(key.bytes.data(), false);
}

void TDUDDataSet::SetKeyFields(TKeyBuffer which, const std::vector<db::Variant>& values) {
  TDUDLocalCursor& cursor = CheckedCursor(10299);
  if (indexFields_.empty()) db::DatabaseError("No index currently active", Name());
  // With an index on (Name, City), three values raise "Field index out of range"; one value sets
  // only Name.
  if (values.size() > indexFields_.size()) db::DatabaseError("Field index out of range", Name());
  std::vector<db::TField*> fields;
  for (size_t i = 0; i < values.size(); ++i) {
    const int index = indexFields_[i];
    // All fields are resolved before anything is written, so a missing index field raises while
    // the key is still unchanged.
    db::TField* field = index < 0 ? nullptr : FindField(cursor.VisibleFieldDefs.Item(index).Name);
    if (field == nullptr) {
      const std::string name = cursor.IndexDefs.FindByName(cursor.IndexName())->Columns[i].FieldName;
      db::DatabaseError("Cannot access index field '" + name + "'", Name());
    }
    fields.push_back(field);
  }
  EngineBuffer& key = KeyBuffer(which);
  // The values go in through the fields' SetValue in a temporary set-key state aimed at this
  // buffer. The buffer being edited before is put back on success and on exception, and Modified
  // is read inside the state.
  db::TRecordBuffer* const editing = KeyStateBuffer();
  SetKeyStateBuffer(&key);
  bool modified = false;
  try {
    TTempState keyState(*this, db::dsSetKey);
    ClearKeyBuffer(key);
    for (size_t i = 0; i < values.size(); ++i) fields[i]->SetValue(values[i]);
    modified = Modified();
  } catch (...) {
    SetKeyStateBuffer(editing);
    throw;
  }
  SetKeyStateBuffer(editing);
  // The header records the modified flag, not-exclusive, and the number of values given, so a key
  // with fewer values matches on its leading fields.
  cursor.SetKeyHeader(key.bytes.data(), modified, false, static_cast<int32_t>(values.size()));
}

void TDUDDataSet::BeginKeyEdit(TKeyBuffer which, bool clear) {
  CheckBrowseMode();
  EngineBuffer& key = KeyBuffer(which);
  // kbSave holds the key as it was, which Cancel restores.
  KeyBuffer(kbSave).bytes = key.bytes;
  if (clear) ClearKeyBuffer(key);
  editedKey_ = which;
  assignedKeyFields_ = 0;
  SetKeyStateBuffer(&key);
  SetState(db::dsSetKey);
  // Modified starts as the key's own flag, so posting an unchanged EditKey keeps it as it was.
  SetModified(CheckedCursor(10300).KeyModified(key.bytes.data()));
  DataEvent(db::deDataSetChange);
}

void TDUDDataSet::InternalPostKey() {
  const TDUDLocalCursor& cursor = CheckedCursor(10074);
  uint8_t* key = KeyBuffer(editedKey_).bytes.data();
  // Only the leading index fields that were assigned take part (a count set explicitly stays).
  const int32_t count = assignedKeyFields_ > 0 && cursor.KeyFieldCount(key) == 0 ? assignedKeyFields_
                                                                                  : cursor.KeyFieldCount(key);
  // The exclusive flag is carried over from the header as it stands.
  cursor.SetKeyHeader(key, Modified(), cursor.KeyExclusive(key), count);
  SetKeyStateBuffer(nullptr);
}

void TDUDDataSet::InternalCancelKey() {
  // The whole buffer is restored, header included, from the copy BeginKeyEdit took.
  KeyBuffer(editedKey_).bytes = KeyBuffer(kbSave).bytes;
  SetKeyStateBuffer(nullptr);
}

bool TDUDDataSet::KeyExclusive() const {
  // Outside set-key state the flag reads false and the count 0.
  const db::TRecordBuffer* key = State() == db::dsSetKey ? KeyStateBuffer() : nullptr;
  return key != nullptr && CheckedCursor(10078).KeyExclusive(Cast(*key).bytes.data());
}

void TDUDDataSet::SetKeyExclusive(bool exclusive) {
  // The other header values are written back unchanged.
  if (State() != db::dsSetKey) db::DatabaseError("Dataset not in edit or insert mode", Name());
  uint8_t* key = Cast(*KeyStateBuffer()).bytes.data();
  const TDUDLocalCursor& cursor = CheckedCursor(10280);
  cursor.SetKeyHeader(key, cursor.KeyModified(key), exclusive, cursor.KeyFieldCount(key));
}

int TDUDDataSet::KeyFieldCount() const {
  const db::TRecordBuffer* key = State() == db::dsSetKey ? KeyStateBuffer() : nullptr;
  return key == nullptr ? 0 : CheckedCursor(10281).KeyFieldCount(Cast(*key).bytes.data());
}

void TDUDDataSet::SetKeyFieldCount(int count) {
  if (State() != db::dsSetKey) db::DatabaseError("Dataset not in edit or insert mode", Name());
  uint8_t* key = Cast(*KeyStateBuffer()).bytes.data();
  const TDUDLocalCursor& cursor = CheckedCursor(10286);
  cursor.SetKeyHeader(key, cursor.KeyModified(key), cursor.KeyExclusive(key), count);
}

// ----- Key search

bool TDUDDataSet::FindKey(const std::vector<db::Variant>& keyValues) {
  CheckBrowseMode();
  SetKeyFields(kbLookup, keyValues);
  return GotoKey();
}

void TDUDDataSet::FindNearest(const std::vector<db::Variant>& keyValues) {
  CheckBrowseMode();
  SetKeyFields(kbLookup, keyValues);
  GotoNearest();
}

void TDUDDataSet::SetKey() { BeginKeyEdit(kbLookup, true); }

void TDUDDataSet::EditKey() { BeginKeyEdit(kbLookup, false); }

// Scroll events and the resync happen only when a record is found; a miss returns false after
// CursorPosChanged.
bool TDUDDataSet::GotoKey() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  CursorPosChanged();
  TDUDLocalCursor& cursor = CheckedCursor(10287);
  cursor.SetSearchKey(KeyBuffer(kbLookup).bytes.data());
  // The search positions only; the buffers are re-read around the record found.
  uint8_t* const shown = cursor.CurrentBuffer;
  cursor.CurrentBuffer = nullptr;
  bool found = false;
  try {
    found = cursor.FindKey(kSearchEqual);
  } catch (...) {
    cursor.CurrentBuffer = shown;
    throw;
  }
  cursor.CurrentBuffer = shown;
  if (!found) return false;
  Resync(true, true);
  Fire(AfterScroll);
  return true;
}

void TDUDDataSet::GotoNearest() {
  CheckBrowseMode();
  CursorPosChanged();
  TDUDLocalCursor& cursor = CheckedCursor(10288);
  const uint8_t* lookup = KeyBuffer(kbLookup).bytes.data();
  cursor.SetSearchKey(lookup);
  uint8_t* const shown = cursor.CurrentBuffer;
  cursor.CurrentBuffer = nullptr;
  bool found = false;
  try {
    // An exclusive key searches strictly after the values, otherwise at or after; with no such
    // record the dataset moves to its last one.
    found = cursor.FindKey(cursor.KeyExclusive(lookup) ? kSearchGreater : kSearchGreaterOrEqual);
  } catch (...) {
    cursor.CurrentBuffer = shown;
    throw;
  }
  cursor.CurrentBuffer = shown;
  if (found) {
    Resync(true, true);
  } else {
    Last();
  }
}

// ----- Ranges

void TDUDDataSet::SetRangeStart() { BeginKeyEdit(kbRangeStart, true); }

void TDUDDataSet::SetRangeEnd() { BeginKeyEdit(kbRangeEnd, true); }

void TDUDDataSet::EditRangeStart() { BeginKeyEdit(kbRangeStart, false); }

void TDUDDataSet::EditRangeEnd() { BeginKeyEdit(kbRangeEnd, false); }

bool TDUDDataSet::SetCursorRange() {
  TDUDLocalCursor& cursor = CheckedCursor(10289);
  EngineBuffer &start = KeyBuffer(kbRangeStart), &end = KeyBuffer(kbRangeEnd);
  EngineBuffer &currentStart = KeyBuffer(kbCurrentRangeStart), &currentEnd = KeyBuffer(kbCurrentRangeEnd);
  // The range keys are compared whole with the copies last given to the cursor, so an unchanged
  // range is not applied again and ApplyRange does not move to First.
  if (start.bytes == currentStart.bytes && end.bytes == currentEnd.bytes) return false;
  cursor.SetRange(start.bytes.data(), end.bytes.data());
  currentStart.bytes = start.bytes;
  currentEnd.bytes = end.bytes;
  return true;
}

bool TDUDDataSet::ResetRange() {
  TDUDLocalCursor& cursor = CheckedCursor(10290);
  EngineBuffer &currentStart = KeyBuffer(kbCurrentRangeStart), &currentEnd = KeyBuffer(kbCurrentRangeEnd);
  // Unmodified applied copies mean no range is in effect. Clearing them makes a later ApplyRange
  // of the same keys count as a change.
  if (!cursor.KeyModified(currentStart.bytes.data()) && !cursor.KeyModified(currentEnd.bytes.data())) return false;
  ClearKeyBuffer(currentStart);
  ClearKeyBuffer(currentEnd);
  cursor.ResetRange();
  return true;
}

void TDUDDataSet::ApplyRange() {
  CheckBrowseMode();
  if (SetCursorRange()) First();
}

void TDUDDataSet::CancelRange() {
  CheckBrowseMode();
  // The cursor is placed on the shown record before the range goes, so the resync starts from that
  // record.
  UpdateCursorPos();
  if (ResetRange()) Resync(false, true);
}

void TDUDDataSet::SetRange(const std::vector<db::Variant>& startValues, const std::vector<db::Variant>& endValues) {
  CheckBrowseMode();
  // SetKeyFields clears each key before assigning, so values from an earlier range do not carry
  // over.
  SetKeyFields(kbRangeStart, startValues);
  SetKeyFields(kbRangeEnd, endValues);
  ApplyRange();
}

}  // namespace dud
