// A dataset over rows held in memory, in insertion order: declared field definitions, rows of
// values, editing, bookmarks, Locate and Lookup, OnFilterRecord, and master-detail following
// (detail fields equal to the master fields). It serves where data is not stored by the engine
// (lists built by screens) and lets the framework be exercised without the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/data_link.h"
#include "platform/db/dataset.h"

namespace db {

class TMemoryRowsDataSet : public TDataSet {
 public:
  TMemoryRowsDataSet();
  ~TMemoryRowsDataSet() override;

  // Rows hold one value per field definition (declare them with FieldDefs().Add while closed).
  // AppendRow adds a row without events; an open dataset shows it after Refresh.
  void AppendRow(std::vector<Variant> values);
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const std::vector<Variant>& Row(int index) const { return rows_.at(index).values; }

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool CanModify() const override { return !readOnly_; }

  // Master-detail: the dataset shows only the rows whose DetailFields equal the MasterFields of
  // the master's current record, follows the master as it moves, and gives new rows the master's
  // values. A null master value shows no rows.
  TDataSource* MasterSource() const { return masterLink_.DataSource(); }
  void SetMasterSource(TDataSource* source);
  const std::string& MasterFields() const { return masterLink_.FieldNames(); }
  void SetMasterFields(std::string fields) { masterLink_.SetFieldNames(std::move(fields)); }
  const std::string& DetailFields() const { return detailFields_; }
  void SetDetailFields(std::string fields) { detailFields_ = std::move(fields); }
  TDataSource* GetDataSource() const override { return MasterSource(); }

  int RecordCount() const override;
  int RecNo() const override;
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) const override;
  bool BookmarkValid(const TBookmark& bookmark) const override;
  bool Locate(std::string_view keyFields, const std::vector<Variant>& keyValues, TLocateOptions options) override;
  std::vector<Variant> Lookup(std::string_view keyFields, const std::vector<Variant>& keyValues,
                              std::string_view resultFields) override;
  // Only OnFilterRecord filters: a filter expression needs the engine's parser.
  void SetFilter(std::string filter) override;
  void SetFiltered(bool filtered) override;

 protected:
  void InternalInitFieldDefs() override {}
  void InternalOpen() override;
  void InternalClose() override { open_ = false; }
  bool IsCursorOpen() const override { return open_; }
  std::unique_ptr<TRecordBuffer> AllocRecordBuffer() override;
  void InternalInitRecord(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) override;
  void InternalFirst() override { position_ = -1; }
  void InternalLast() override { position_ = RowCount(); }
  void InternalSetToRecord(TRecordBuffer& buffer) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  void InternalSetRecNo(int recNo) override;
  TBookmarkFlag GetBookmarkFlag(const TRecordBuffer& buffer) const override;
  void SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) override;
  TBookmark GetBookmarkData(const TRecordBuffer& buffer) const override;
  void SetBookmarkData(TRecordBuffer& buffer, const TBookmark& bookmark) override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalDelete() override;
  Variant GetFieldData(const TField& field, const TRecordBuffer& buffer) const override;
  void SetFieldData(const TField& field, TRecordBuffer& buffer, const Variant& value) override;
  void DoOnNewRecord() override;

 private:
  struct StoredRow {
    int64_t id;
    std::vector<Variant> values;
  };
  struct RowBuffer;

  static RowBuffer& Cast(TRecordBuffer& buffer);
  static const RowBuffer& Cast(const TRecordBuffer& buffer);
  int IndexOfId(int64_t id) const;
  // Passes the master range and OnFilterRecord (read into `scratch`).
  bool Visible(int index, TRecordBuffer& scratch);
  bool InMasterRange(const StoredRow& row) const;
  void Fill(TRecordBuffer& buffer, int index) const;
  // The first visible row whose key fields match, or -1.
  int Find(std::string_view keyFields, const std::vector<Variant>& keyValues, TLocateOptions options);
  std::vector<int> VisibleRows();
  void MasterChanged();
  void MasterDisabled();

  std::vector<StoredRow> rows_;
  int64_t nextId_ = 1;
  // The source's position: a row index, -1 before the first row, RowCount() after the last.
  int position_ = -1;
  bool open_ = false;
  bool readOnly_ = false;
  TMasterDataLink masterLink_;
  std::string detailFields_;
  bool masterRange_ = false;
  std::vector<Variant> masterValues_;
};

}  // namespace db
