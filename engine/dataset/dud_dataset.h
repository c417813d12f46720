// The engine's dataset: the dataset framework's record source over an engine cursor. Every read
// and change goes through the cursor; this class lays out the record buffers, converts field values
// at the framework boundary, maps bookmarks to RecordIDs and turns the cursor's result codes into
// EDUDEngineError. TDUDTable opens its cursor on a stored table.
//
// A record buffer holds the cursor's layout (record image, 6-byte RecordID, bookmark flag); the
// framework keeps calculated values in the buffer object itself, so each buffer owns its values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/local_cursor.h"
#include "platform/db/dataset.h"

namespace dud {

class TDUDDataSet : public db::TDataSet {
 public:
  TDUDDataSet() = default;
  ~TDUDDataSet() override;

  static constexpr const char* kCurrentVersion = "4.90 ";
  std::string CurrentVersion() const { return kCurrentVersion; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  bool CanModify() const override { return !readOnly_; }

  int RecordCount() const override;
  int RecNo() const override;
  int CompareBookmarks(const db::TBookmark& a, const db::TBookmark& b) const override;
  bool BookmarkValid(const db::TBookmark& bookmark) const override;
  bool Locate(std::string_view keyFields, const std::vector<db::Variant>& keyValues,
              db::TLocateOptions options) override;
  std::vector<db::Variant> Lookup(std::string_view keyFields, const std::vector<db::Variant>& keyValues,
                                  std::string_view resultFields) override;

  // The open cursor, or none while closed.
  TDUDLocalCursor* Cursor() const { return cursor_.get(); }

 protected:
  struct EngineBuffer;

  // Subclasses make the cursor in OpenCursor and hand it over here.
  void SetCursor(std::unique_ptr<TDUDLocalCursor> cursor) { cursor_ = std::move(cursor); }
  TDUDLocalCursor& CheckedCursor(int32_t code) const;
  // Whether a record read from the cursor belongs to the dataset (a detail's master values).
  virtual bool RecordVisible(const uint8_t* /*record*/) const { return true; }
  bool HasRecordCondition() const { return hasRecordCondition_; }
  void SetHasRecordCondition(bool value) { hasRecordCondition_ = value; }

  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  void CloseCursor() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return cursor_ != nullptr; }
  std::unique_ptr<db::TRecordBuffer> AllocRecordBuffer() override;
  void InternalInitRecord(db::TRecordBuffer& buffer) override;
  db::TGetResult GetRecord(db::TRecordBuffer& buffer, db::TGetMode mode, bool doCheck) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalSetToRecord(db::TRecordBuffer& buffer) override;
  void InternalGotoBookmark(const db::TBookmark& bookmark) override;
  void InternalSetRecNo(int recNo) override;
  db::TBookmarkFlag GetBookmarkFlag(const db::TRecordBuffer& buffer) const override;
  void SetBookmarkFlag(db::TRecordBuffer& buffer, db::TBookmarkFlag flag) override;
  db::TBookmark GetBookmarkData(const db::TRecordBuffer& buffer) const override;
  void SetBookmarkData(db::TRecordBuffer& buffer, const db::TBookmark& bookmark) override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  db::Variant GetFieldData(const db::TField& field, const db::TRecordBuffer& buffer) const override;
  void SetFieldData(const db::TField& field, db::TRecordBuffer& buffer, const db::Variant& value) override;

 private:
  static EngineBuffer& Cast(db::TRecordBuffer& buffer);
  static const EngineBuffer& Cast(const db::TRecordBuffer& buffer);
  // The cursor's position and current buffer, put back when the scope ends.
  class SavedPosition;
  // Reads the record at the cursor's position into `record` (a scratch of RecordBufferSize).
  bool ReadCurrent(uint8_t* record) const;
  // The 1-based number of the record among those the dataset shows (-1 when not among them).
  int64_t NumberOf(RecordID id) const;
  // Positions on record `recNo` among those the dataset shows (walking when a record condition
  // applies).
  void MoveToNumber(int64_t recNo);
  void RaiseResult() const;
  db::Variant ReadBlob(const db::TField& field, const EngineBuffer& buffer) const;
  void WriteBlob(const db::TField& field, EngineBuffer& buffer, const db::Variant& value);
  void ForgetEdit();

  std::unique_ptr<TDUDLocalCursor> cursor_;
  bool readOnly_ = false;
  bool hasRecordCondition_ = false;
  // The active record as read when editing began (empty outside edit state); the cursor compares
  // the stored record with it.
  std::vector<uint8_t> oldBuffer_;
};

}  // namespace dud
