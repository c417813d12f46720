/*
 * Serves the dataset framework's records from an engine cursor. Database references are counted by
 * reason, and the framework's buffer, navigation and bookmark hooks become cursor calls. Bookmarks
 * are the RecordID bytes that follow the record image in every buffer. Edits keep a copy of the
 * record as first read, which later posts and deletes hand to the cursor. Hooks that read or
 * change a record first point the cursor's CurrentBuffer at the buffer they work on, because the
 * cursor reads and writes through that pointer. Probing helpers put the cursor back afterwards
 * with SavedPosition, and failures are raised as numbered engine errors or through the cursor's
 * ResultCode.
 */
#include "engine/dataset/dud_dataset.h"

#include <algorithm>
#include <cstring>

#include "engine/dataset/definition_conversions.h"
#include "engine/dataset/engine_error.h"
#include "engine/dataset/field_values.h"
#include "engine/dataset/session.h"
#include "engine/core/text.h"
#include "engine/core/field_types.h"
#include "engine/storage/records/record_buffer.h"
#include "platform/db/field.h"
#include "platform/os/code_page.h"

namespace dud {

namespace {
// The database name that selects the built-in in-memory database; it is compared ignoring letter
// case, so "memory" also matches.
constexpr std::string_view kMemoryDatabaseName = "MEMORY";
}  // namespace

TDUDDataSet::~TDUDDataSet() { CloseForDestruction(); }

// Every buffer AllocRecordBuffer makes is an EngineBuffer, and so is every key buffer; the
// static_cast relies on the framework passing back only those.
TDUDDataSet::EngineBuffer& TDUDDataSet::Cast(db::TRecordBuffer& buffer) { return static_cast<EngineBuffer&>(buffer); }

const TDUDDataSet::EngineBuffer& TDUDDataSet::Cast(const db::TRecordBuffer& buffer) {
  return static_cast<const EngineBuffer&>(buffer);
}

// The code becomes the error raised when no cursor is open, which identifies the hook called on a
// closed dataset; GetRecord, for example, passes 10041.
TDUDLocalCursor& TDUDDataSet::CheckedCursor(int32_t code) const {
  if (!cursor_) RaiseError(code);
  return *cursor_;
}

// The reference held is tied to the name, so the name changes only while closed and without a
// reference. "MEMORY" in any case turns InMemory on, and any other name turns it off.
void TDUDDataSet::SetDatabaseName(const std::string& name) {
  CheckInactive();
  if (database_ != nullptr) db::DatabaseError("Cannot perform this operation on an open database", Name());
  databaseName_ = name;
  inMemory_ = AsciiEqualIgnoringCase(name, kMemoryDatabaseName);
  DatabasePropertiesChanged();
}

void TDUDDataSet::SetSessionName(const std::string& name) {
  CheckInactive();
  sessionName_ = name;
  DatabasePropertiesChanged();
}

// Turning InMemory off leaves DatabaseName as it is, so it may still read "MEMORY" while InMemory
// is false.
void TDUDDataSet::SetInMemory(bool inMemory) {
  CheckInactive();
  inMemory_ = inMemory;
  if (inMemory) databaseName_ = std::string(kMemoryDatabaseName);
  DatabasePropertiesChanged();
}

// Each reason is one bit of databaseReasons_; drProviderTransaction is bit 10, hence 11 bits. Only
// the first reason opens the database through the named session and registers this dataset as a
// client. For example, drOpen followed by drPrepared gives one open and two bits set.
TDUDDatabase& TDUDDataSet::ReferenceDatabase(TDUDDatabaseReason reason) {
  if (database_ == nullptr) {
    if (databaseName_.empty()) db::DatabaseError("DatabaseName property is blank", Name());
    database_ = &Sessions().GetSession(sessionName_).OpenDatabase(databaseName_);
    database_->AddClient(*this);
  }
  databaseReasons_.set(reason);
  return *database_;
}

// The reference goes back only when no bit remains. database_ is cleared before RemoveClient and
// CloseDatabase, so anything reaching this dataset during the close finds no database.
void TDUDDataSet::ReleaseDatabase(TDUDDatabaseReason reason) {
  databaseReasons_.reset(reason);
  if (database_ == nullptr || databaseReasons_.any()) return;
  TDUDDatabase* database = database_;
  database_ = nullptr;
  database->RemoveClient(*this);
  database->Session().CloseDatabase(*database);
}

void TDUDDataSet::SetReadOnly(bool readOnly) {
  CheckInactive();
  readOnly_ = readOnly;
}

// Needs an open cursor (cursor_ is dereferenced unchecked), and callers have already found
// ResultCode nonzero.
void TDUDDataSet::RaiseResult() const { RaiseEngineError(cursor_->ResultCode, cursor_->ResultMessage); }

// ----- Opening and closing

void TDUDDataSet::InternalInitFieldDefs() {
  // The cursor builds its field and constraint definitions first. The framework's FieldDefs are
  // then derived from the visible fields only, and not-null constraints make fields Required.
  TDUDLocalCursor& cursor = CheckedCursor(10033);
  cursor.InitFieldDefs();
  FieldDefsFromEngine(cursor.VisibleFieldDefs, cursor.ConstraintDefs, FieldDefs());
  FieldDefs().SetUpdated(true);
}

// The index field numbers and key buffers depend on the newly opened cursor's index and
// KeyBufferSize. The filter is then handed to the cursor or removed according to Filtered.
void TDUDDataSet::InternalOpen() {
  ForgetEdit();
  RebuildKeyDescription();
  OpenFields();
  AllocateKeyBuffers();
  if (Filtered()) {
    ApplyFilter();
  } else {
    CancelFilter();
  }
}

// The framework has already cancelled an edit in progress on the cursor (closing never posts).
void TDUDDataSet::CloseCursor() {
  // After the framework's own close, an owned cursor is destroyed, while one set with
  // SetExternalCursor is only forgotten.
  db::TDataSet::CloseCursor();
  cursor_ = nullptr;
  ownedCursor_.reset();
}

// Drops everything laid out for the closed cursor (key buffers, filter scratch buffer, index field
// numbers); InternalOpen builds them again.
void TDUDDataSet::InternalClose() {
  ForgetEdit();
  keyBuffers_.clear();
  filterScratch_.reset();
  indexFields_.clear();
}

// Both the copy and the cursor's pointer into it go, so the cursor is not left pointing at freed
// bytes.
void TDUDDataSet::ForgetEdit() {
  oldBuffer_.clear();
  if (cursor_) cursor_->OldBuffer = nullptr;
}

// ----- Buffers and fetching

std::unique_ptr<db::TRecordBuffer> TDUDDataSet::AllocRecordBuffer() {
  // RecordBufferSize zeroed bytes laid out by the cursor with false; InternalInitRecord lays the
  // same buffer out again with true for a new record.
  TDUDLocalCursor& cursor = CheckedCursor(10052);
  auto buffer = std::make_unique<EngineBuffer>(static_cast<size_t>(cursor.RecordBufferSize));
  cursor.InitRecordBuffer(buffer->bytes.data(), false);
  return buffer;
}

// A new record gets an all-zero RecordID, so the buffer names no stored record. Its flag is
// bfInserted, which GetBookmarkFlag reports and which makes RecNo answer -1.
void TDUDDataSet::InternalInitRecord(db::TRecordBuffer& buffer) {
  TDUDLocalCursor& cursor = CheckedCursor(10053);
  uint8_t* bytes = Cast(buffer).bytes.data();
  cursor.InitRecordBuffer(bytes, true);
  cursor.SetBufferRecordID(bytes, RecordID{});
  cursor.SetBufferFlag(bytes, bfInserted);
}

// The cursor fills whatever CurrentBuffer points to, so it is set first. The framework's get mode
// is cast straight to the engine's, so the two enumerations must keep the same values. Any other
// result is raised as 10026 only when doCheck is set, otherwise grError is returned.
db::TGetResult TDUDDataSet::GetRecord(db::TRecordBuffer& buffer, db::TGetMode mode, bool doCheck) {
  TDUDLocalCursor& cursor = CheckedCursor(10041);
  uint8_t* bytes = Cast(buffer).bytes.data();
  cursor.CurrentBuffer = bytes;
  const auto engineMode = static_cast<TDUDGetRecordMode>(mode);
  // A record found is in the buffer with its RecordID and the flag bfCurrent (the cursor writes
  // both).
  switch (cursor.GetRecord(engineMode)) {
    case grFound:
      return db::grOK;
    case grBOF:
      return db::grBOF;
    case grEOF:
      return db::grEOF;
    default:
      if (doCheck) RaiseError(10026);
      return db::grError;
  }
}

void TDUDDataSet::InternalFirst() { CheckedCursor(10044).First(); }

void TDUDDataSet::InternalLast() { CheckedCursor(10045).Last(); }

// Positions by RecordID only. Clearing AtBOF and AtEOF makes the next current-record read return
// that record rather than an end.
void TDUDDataSet::InternalSetToRecord(db::TRecordBuffer& buffer) {
  TDUDLocalCursor& cursor = CheckedCursor(10046);
  cursor.CurrentRecordID = cursor.BufferRecordID(Cast(buffer).bytes.data());
  cursor.AtBOF = cursor.AtEOF = false;
}

// ----- Bookmarks: the record's 6-byte RecordID

db::TBookmarkFlag TDUDDataSet::GetBookmarkFlag(const db::TRecordBuffer& buffer) const {
  // The flag is the cursor's byte kept after the RecordID, cast directly to the framework's flag
  // values.
  return static_cast<db::TBookmarkFlag>(CheckedCursor(10047).BufferFlag(Cast(buffer).bytes.data()));
}

void TDUDDataSet::SetBookmarkFlag(db::TRecordBuffer& buffer, db::TBookmarkFlag flag) {
  // Flags outside bfCurrent to bfInserted are ignored, and the stored flag stays as it was.
  if (flag < db::bfCurrent || flag > db::bfInserted) return;
  CheckedCursor(10048).SetBufferFlag(Cast(buffer).bytes.data(), static_cast<uint8_t>(flag));
}

db::TBookmark TDUDDataSet::GetBookmarkData(const db::TRecordBuffer& buffer) const {
  const TDUDLocalCursor& cursor = CheckedCursor(10050);
  // The RecordID starts right after the record image, at offset DataSize, and is kRecordIDSize
  // bytes long; with DataSize 40, for example, the bookmark is bytes 40 to 45.
  const uint8_t* id = Cast(buffer).bytes.data() + cursor.DataSize;
  return db::TBookmark(id, id + kRecordIDSize);
}

void TDUDDataSet::SetBookmarkData(db::TRecordBuffer& buffer, const db::TBookmark& bookmark) {
  const TDUDLocalCursor& cursor = CheckedCursor(10051);
  // A bookmark of any other length is ignored, and the buffer keeps its RecordID.
  if (bookmark.size() != kRecordIDSize) return;
  std::memcpy(Cast(buffer).bytes.data() + cursor.DataSize, bookmark.data(), kRecordIDSize);
}

void TDUDDataSet::InternalGotoBookmark(const db::TBookmark& bookmark) {
  TDUDLocalCursor& cursor = CheckedCursor(10054);
  // A bookmark of another length is no record's; it is refused before the cursor moves (read as a
  // record ID it would name some other record, or none).
  if (bookmark.size() != kRecordIDSize) db::DatabaseError("Record not found", Name());
  // The bookmark is decoded through a scratch buffer so that the cursor reads the RecordID from
  // its own layout. Only the position is set here; the framework reads the record afterwards.
  EngineBuffer probe(static_cast<size_t>(cursor.RecordBufferSize));
  SetBookmarkData(probe, bookmark);
  cursor.CurrentRecordID = cursor.BufferRecordID(probe.bytes.data());
  cursor.AtBOF = cursor.AtEOF = false;
}

// The cursor must already stand on the record; the answer is true only when the cursor reports
// grFound.
bool TDUDDataSet::ReadCurrent(uint8_t* record) const {
  cursor_->CurrentBuffer = record;
  return cursor_->GetRecord(grmCurrent) == grFound;
}

// The probe moves the cursor and changes its CurrentBuffer, and SavedPosition restores both on
// return, so numbering leaves the dataset's position untouched. A record the cursor cannot read
// there numbers -1.
int64_t TDUDDataSet::NumberOf(RecordID id) const {
  SavedPosition saved(*cursor_);
  std::vector<uint8_t> scratch(static_cast<size_t>(cursor_->RecordBufferSize));
  cursor_->CurrentRecordID = id;
  cursor_->AtBOF = cursor_->AtEOF = false;
  return ReadCurrent(scratch.data()) ? cursor_->GetRecNo() : -1;
}

int TDUDDataSet::CompareBookmarks(const db::TBookmark& a, const db::TBookmark& b) const {
  // Empty bookmarks sort after non-empty ones, and two empty ones are equal: (empty, x) gives 1
  // and (x, empty) gives -1.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : a.empty() ? 1 : -1;
  const TDUDLocalCursor& cursor = CheckedCursor(10055);
  // Order follows the record numbers in the current view, not the RecordID bytes, so a bookmark no
  // longer shown numbers -1 and sorts before every shown record. The const_cast is needed because
  // SetBookmarkData is non-const; it writes only into these local buffers.
  EngineBuffer first(static_cast<size_t>(cursor.RecordBufferSize)), second(first.bytes.size());
  auto* self = const_cast<TDUDDataSet*>(this);
  self->SetBookmarkData(first, a);
  self->SetBookmarkData(second, b);
  const int64_t x = NumberOf(cursor.BufferRecordID(first.bytes.data()));
  const int64_t y = NumberOf(cursor.BufferRecordID(second.bytes.data()));
  return x > y ? 1 : x < y ? -1 : 0;
}

bool TDUDDataSet::BookmarkValid(const db::TBookmark& bookmark) const {
  // A bookmark is valid when the cursor can read its record now. The probe buffer both decodes the
  // bookmark and receives the read, and the position comes back when the scope ends.
  if (!cursor_ || bookmark.size() != kRecordIDSize) return false;
  SavedPosition saved(*cursor_);
  EngineBuffer probe(static_cast<size_t>(cursor_->RecordBufferSize));
  const_cast<TDUDDataSet*>(this)->SetBookmarkData(probe, bookmark);
  cursor_->CurrentRecordID = cursor_->BufferRecordID(probe.bytes.data());
  cursor_->AtBOF = cursor_->AtEOF = false;
  return ReadCurrent(probe.bytes.data());
}

// ----- Counting and numbering

int TDUDDataSet::RecordCount() const {
  // A closed dataset counts 0; the cursor's count is narrowed to int.
  if (!Active() || !cursor_) return 0;
  return static_cast<int>(cursor_->GetRecordCount());
}

int TDUDDataSet::RecNo() const {
  // There is no number while inserting, without a state buffer, or for a buffer not flagged
  // bfCurrent, such as a freshly initialised new record.
  if (!Active() || !cursor_ || State() == db::dsInsert) return -1;
  const db::TRecordBuffer* buffer = db::TDataSet::StateBuffer();
  if (buffer == nullptr || GetBookmarkFlag(*buffer) != db::bfCurrent) return -1;
  return static_cast<int>(NumberOf(cursor_->BufferRecordID(Cast(*buffer).bytes.data())));
}

void TDUDDataSet::InternalSetRecNo(int recNo) { CheckedCursor(10057).SetRecNo(recNo); }

// ----- Changing records

void TDUDDataSet::InternalEdit() {
  // A read-only dataset returns without touching the cursor or taking a copy; posting then raises
  // 10032 in InternalPost.
  if (readOnly_) return;
  TDUDLocalCursor& cursor = CheckedCursor(10065);
  db::TRecordBuffer* active = ActiveBuffer();
  if (active == nullptr) RaiseError(10067);
  uint8_t* bytes = Cast(*active).bytes.data();
  cursor.CurrentBuffer = bytes;
  // Cleared before EditRecord, so the cursor does not compare with a copy left from an earlier
  // edit.
  cursor.OldBuffer = nullptr;
  cursor.EditRecord();
  // A failed re-read drops the edit's copy before the cursor's error is raised.
  if (cursor.ResultCode != 0) {
    ForgetEdit();
    RaiseResult();
  }
  // The copy is taken after the cursor re-read the record: it is the record as this edit read
  // it, which a later post or delete compares the stored record with.
  oldBuffer_.assign(bytes, bytes + cursor.RecordBufferSize);
  cursor.OldBuffer = oldBuffer_.data();
}

void TDUDDataSet::InternalInsert() {
  if (readOnly_) return;
  CheckedCursor(10066).BeginInsert();
}

void TDUDDataSet::InternalPost() {
  // The checks run in order, so a closed dataset raises 10029 before a wrong state (10030) or
  // read-only (10032) is looked at.
  if (!cursor_ || !Active()) RaiseError(10029);
  if (State() != db::dsEdit && State() != db::dsInsert) RaiseError(10030);
  if (readOnly_) RaiseError(10032);
  const bool isInsert = State() == db::dsInsert;
  uint8_t* bytes = Cast(*ActiveBuffer()).bytes.data();
  cursor_->CurrentBuffer = bytes;
  // An insert has no old image; an edit passes the copy InternalEdit took.
  cursor_->OldBuffer = isInsert ? nullptr : oldBuffer_.data();
  cursor_->PostRecord(isInsert);
  if (cursor_->ResultCode != 0) RaiseResult();  // the edit stays, with the user's values
  ForgetEdit();
  // The cursor stands on the posted record, so that a posted insert becomes the current record.
  cursor_->CurrentRecordID = cursor_->BufferRecordID(bytes);
  cursor_->AtBOF = cursor_->AtEOF = false;
}

void TDUDDataSet::InternalCancel() {
  TDUDLocalCursor& cursor = CheckedCursor(10070);
  const bool wasInsert = State() == db::dsInsert;
  // Without an active buffer the cursor keeps its previous CurrentBuffer.
  if (db::TRecordBuffer* active = ActiveBuffer()) cursor.CurrentBuffer = Cast(*active).bytes.data();
  cursor.OldBuffer = nullptr;
  // The cursor reports a failed cancel in ResultCode; a code left by an earlier operation is not
  // this cancel's.
  cursor.ResultCode = crOK;
  cursor.CancelRecord(wasInsert);
  // The edit's copy is dropped even when the cancel failed, before that failure is raised.
  ForgetEdit();
  if (cursor.ResultCode != 0) RaiseResult();
}

void TDUDDataSet::InternalDelete() {
  // Codes: 10068 when closed, 10069 when read-only, 10071 without an active record.
  if (!cursor_ || !Active()) RaiseError(10068);
  if (readOnly_) RaiseError(10069);
  db::TRecordBuffer* active = ActiveBuffer();
  if (active == nullptr) RaiseError(10071);
  cursor_->CurrentBuffer = Cast(*active).bytes.data();
  // Deleting the record being edited compares the stored record with the record as it was read,
  // not with the user's changes.
  cursor_->OldBuffer = oldBuffer_.empty() ? nullptr : oldBuffer_.data();
  cursor_->DeleteRecord();
  if (cursor_->ResultCode != 0) RaiseResult();  // an edit in progress stays
  ForgetEdit();
}

// ----- Field values

db::Variant TDUDDataSet::GetFieldData(const db::TField& field, const db::TRecordBuffer& buffer) const {
  const TDUDLocalCursor& cursor = CheckedCursor(10058);
  // FieldNo is 1-based and the visible field index 0-based; FieldNo 0, or one past the visible
  // count, raises 10005 with the number and the count.
  const int index = field.FieldNo() - 1;
  if (index < 0 || index >= cursor.VisibleFieldDefs.Count()) {
    RaiseError(10005, field.FieldNo(), cursor.VisibleFieldDefs.Count());
  }
  const EngineBuffer& engineBuffer = Cast(buffer);
  // BLOB columns are read whole through the cursor's streams; the other columns are decoded from
  // the record image.
  if (IsBlobAdvancedType(cursor.VisibleFieldDefs.Item(index).AdvancedType())) return ReadBlob(field, engineBuffer);
  return ReadFieldValue(cursor.VisibleFieldDefs, index, engineBuffer.bytes.data());
}

void TDUDDataSet::SetFieldData(const db::TField& field, db::TRecordBuffer& buffer, const db::Variant& value) {
  TDUDLocalCursor& cursor = CheckedCursor(10059);
  const db::TDataSetState state = State();
  // The states in which field data may be written; browse state, for example, raises 10007.
  if (state != db::dsEdit && state != db::dsInsert && state != db::dsSetKey && state != db::dsCalcFields &&
      state != db::dsFilter && state != db::dsNewValue && state != db::dsInternalCalc) {
    RaiseError(10007);
  }
  const int index = field.FieldNo() - 1;
  // In set-key state only index fields may be assigned. assignedKeyFields_ keeps the furthest
  // column reached: with indexFields_ {2, 0}, assigning FieldNo 1 (index 0) finds position 1, so
  // two leading fields count.
  if (state == db::dsSetKey && !indexFields_.empty()) {
    const auto column = std::find(indexFields_.begin(), indexFields_.end(), index);
    if (column == indexFields_.end()) RaiseError(20019, field.DisplayLabel());
    assignedKeyFields_ = std::max(assignedKeyFields_, static_cast<int>(column - indexFields_.begin()) + 1);
  }
  if (index >= 0 && index < cursor.VisibleFieldDefs.Count() &&
      IsBlobAdvancedType(cursor.VisibleFieldDefs.Item(index).AdvancedType())) {
    WriteBlob(field, Cast(buffer), value);
    return;
  }
  WriteFieldValue(cursor.VisibleFieldDefs, index, value, Cast(buffer).bytes.data());
}

// BLOB values go through the cursor's BLOB streams on the buffer's record: the whole value is read
// or replaced at once.
db::Variant TDUDDataSet::ReadBlob(const db::TField& field, const EngineBuffer& buffer) const {
  const int index = field.FieldNo() - 1;
  // A null column gives Null without opening a stream. Otherwise the stream opens in the dataset
  // state's mode (insert, edit, or neither) on the buffer's record, and SavedPosition restores the
  // cursor afterwards.
  if (IsFieldNull(buffer.bytes.data(), cursor_->VisibleFieldDefs.Item(index).PhysicalFieldIndex)) return db::Null{};
  SavedPosition saved(*cursor_);
  cursor_->CurrentBuffer = const_cast<uint8_t*>(buffer.bytes.data());
  const db::TDataSetState state = State();
  TDUDLocalBLOBStream* stream =
      cursor_->OpenBlob(state == db::dsInsert, state == db::dsEdit, state != db::dsInsert && state != db::dsEdit,
                        bomRead, index);
  if (stream == nullptr) return db::Null{};
  db::Bytes bytes(static_cast<size_t>(stream->Size()));
  stream->Seek(0, soBeginning);
  const int64_t read = stream->Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  cursor_->CloseBlob(index);
  // The value is cut to the bytes actually read, and a negative count gives an empty value.
  bytes.resize(static_cast<size_t>(std::max<int64_t>(read, 0)));
  // Memo text is stored as Windows-1252 and handed to the framework as UTF-8; other BLOBs are
  // returned as raw bytes.
  if (field.DataType() == db::ftMemo || field.DataType() == db::ftFmtMemo) {
    return os::Win1252ToUtf8(std::string(bytes.begin(), bytes.end()));
  }
  return bytes;
}

void TDUDDataSet::WriteBlob(const db::TField& field, EngineBuffer& buffer, const db::Variant& value) {
  // Codes: 10107 when read-only, 10111 outside edit or insert state.
  if (readOnly_) RaiseError(10107);
  const db::TDataSetState state = State();
  if (state != db::dsEdit && state != db::dsInsert) RaiseError(10111);
  const int index = field.FieldNo() - 1;
  uint8_t* saved = cursor_->CurrentBuffer;
  cursor_->CurrentBuffer = buffer.bytes.data();
  TDUDLocalBLOBStream* stream = cursor_->OpenBlob(state == db::dsInsert, state == db::dsEdit, false, bomWrite, index);
  if (stream != nullptr) {
    db::Bytes bytes;
    // A Null value leaves the bytes empty, so SetSize(0) empties the stream and nothing is
    // written. Memo text is converted from UTF-8 to Windows-1252 before it is stored. Without a
    // stream nothing is written.
    if (!db::VarIsNull(value)) {
      if (field.DataType() == db::ftMemo || field.DataType() == db::ftFmtMemo) {
        const std::string text = os::Utf8ToWin1252(db::VarToString(value));
        bytes.assign(text.begin(), text.end());
      } else {
        bytes = db::VarToBytes(value);
      }
    }
    stream->SetSize(0);
    stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    cursor_->CloseBlob(index);
  }
  cursor_->CurrentBuffer = saved;
}

}  // namespace dud
