// A dataset on one stored table, named by TableName, of the dataset's database.
//
// Master-detail: with MasterSource and MasterFields set, the dataset shows only the records whose
// leading fields of the current index equal the master fields of the master's current record (a
// range on the index; a NULL master value shows no records), follows the master as it moves, and
// gives new records the master's values.
#pragma once

#include <functional>
#include <string>

#include "engine/dataset/adv_field_defs.h"
#include "engine/dataset/adv_index_defs.h"
#include "engine/dataset/database.h"
#include "engine/dataset/dud_dataset.h"
#include "platform/db/data_link.h"

namespace dud {

class TDUDTable;

// Progress of a long table operation in percent; clearing `continueOperation` stops it.
using TDUDProgressEvent = std::function<void(TDUDTable&, int percent, bool& continueOperation)>;
using TDUDTableNotifyEvent = db::TDataSet::TDataSetNotifyEvent;

// What an export to SQL text writes (kept with the component; no operation reads it yet).
struct TDUDExportToSqlOptions {
  bool Structure = true;
  bool AddDropTable = true;
  bool BlobSettings = false;
  bool Data = false;
  bool FieldNamesInInserts = false;
};

// What a copy that notes its failures (IgnoreErrors) left behind.
struct TDUDCopyLosses {
  // Records that could not be stored in the copy and were skipped.
  int RecordsDropped = 0;
  // Field values that could not be read or stored and were left empty in the copy.
  int FieldsEmptied = 0;
};

// Where and how CopyTable copies.
struct TDUDCopyTableOptions {
  // Empty: into the table's own database; else a database file, opened with TargetPassword.
  std::string TargetFileName;
  std::string TargetPassword;
  bool CopyIndexes = true;
  // Replaces an existing target (only once the copy is complete).
  bool Overwrite = false;
  // Failures are appended to the error text instead of raised.
  bool IgnoreErrors = false;
  // The part of OnCopyProgress's scale this copy reports within.
  int ProgressMin = 0;
  int ProgressMax = 100;
};

class TDUDTable : public TDUDDataSet {
 public:
  TDUDTable();
  ~TDUDTable() override;

  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& name);
  // The current index, chosen by name or by field list; reading one gives "" while the other
  // chose it. An open table re-reads its records in the new index's order. A field list selects
  // the first index whose fields are exactly the list, else the first whose fields begin with it
  // (whole names), never a descending or expression index; none raises "No index for fields".
  // An empty text selects no index (physical order).
  std::string IndexName() const { return indexByFields_ ? std::string() : indexText_; }
  void SetIndexName(const std::string& name);
  std::string IndexFieldNames() const { return indexByFields_ ? indexText_ : std::string(); }
  void SetIndexFieldNames(const std::string& fieldNames);
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool exclusive);
  // The table's storage kind; the engine keeps one.
  std::string TableType() const { return "Default"; }

  db::TDataSource* MasterSource() const { return masterLink_.DataSource(); }
  void SetMasterSource(db::TDataSource* source);
  const std::string& MasterFields() const { return masterLink_.FieldNames(); }
  void SetMasterFields(std::string fields) { masterLink_.SetFieldNames(std::move(fields)); }
  db::TDataSource* GetDataSource() const override { return MasterSource(); }

  bool IsQuery() const override { return false; }
  // The record image the fields read and write in the current state; none when there is no record.
  uint8_t* StateRecordImage() const {
    auto* buffer = static_cast<EngineBuffer*>(StateBuffer());
    return buffer != nullptr ? buffer->bytes.data() : nullptr;
  }
  void CloseForDatabase() override { Close(); }

  // ----- Structure: creating, changing and copying the table (table_structure.cpp, table_copy.cpp).
  // Every operation needs a TableName and holds a reference to the database while it runs.

  // Whether the declared FieldDefs and IndexDefs are kept with the component.
  bool StoreDefs() const { return storeDefs_; }
  void SetStoreDefs(bool store) { storeDefs_ = store; }
  TDUDExportToSqlOptions& ExportToSqlOptions() { return exportToSqlOptions_; }
  // The editable advanced definitions: filled when the table's definitions are read, or by the
  // caller; CreateTable and RestructureTable build the table from them. They are dropped when
  // TableName, DatabaseName, SessionName or InMemory change.
  TDUDAdvFieldDefs& AdvFieldDefs() { return advFieldDefs_; }
  TDUDAdvIndexDefs& AdvIndexDefs() { return advIndexDefs_; }

  // Whether the table exists; false also when the database cannot be reached.
  bool Exists();
  // Creates the table (closed dataset) from the advanced definitions, or when there are none from
  // FieldDefs, IndexDefs and the persistent data fields. Everything is checked first; an existing
  // table of the name is replaced only once the new one exists.
  void CreateTable();
  void DeleteTable();
  void EmptyTable();
  void RenameTable(const std::string& newName);
  void AddIndex(const std::string& name, const std::string& fields, TDUDIndexOptions options,
                const std::string& descFields = {}, const std::string& caseInsFields = {});
  void DeleteIndex(const std::string& name);
  void RenameField(const std::string& oldName, const std::string& newName);
  // Rebuilds the table with the edited advanced definitions, keeping its records: fields are
  // matched by field number (so renamed fields keep their values), values that do not fit a new
  // type become NULL with a note. Returns the notes; when the new table cannot be made or filled
  // the table stays exactly as it was and the text says why, and false is returned.
  bool RestructureTable(std::string& errors);
  // Copies structure and records into another table (fields matched by name). Returns whether
  // every record was copied; with IgnoreErrors failures are noted in `errors` instead of raised.
  bool CopyTable(const std::string& targetTableName, const TDUDCopyTableOptions& options, std::string& errors);
  // As above, counting in `losses` what the copy skipped and emptied.
  bool CopyTable(const std::string& targetTableName, const TDUDCopyTableOptions& options, std::string& errors,
                 TDUDCopyLosses& losses);
  // Makes this table a copy of another dataset's structure and records. Returns whether it
  // succeeded; failures are noted in `errors`.
  bool ImportTable(db::TDataSet& source, std::string& errors);
  // The last value this session drew for the field's sequence (30012 when none).
  int64_t LastAutoincValue(const std::string& fieldName);
  // Fills FieldDefs and the advanced field definitions from the stored table (also while closed).
  void InitFieldDefs();
  // Fills IndexDefs and the advanced index definitions from the stored table unless they are up
  // to date; a property change or an index operation marks them out of date.
  void UpdateIndexDefs();

  TDUDTableNotifyEvent BeforeCopy, AfterCopy, BeforeImport, AfterImport, BeforeExport, AfterExport,
      BeforeRestructure, AfterRestructure, BeforeBatchMove, AfterBatchMove;
  TDUDProgressEvent OnCopyProgress, OnImportProgress, OnExportProgress, OnRestructureProgress, OnBatchMoveProgress;

 protected:
  void OpenCursor() override;
  void InternalInitFieldDefs() override;
  void CloseCursor() override;
  void InternalOpen() override;
  void DoOnNewRecord() override;
  void DatabasePropertiesChanged() override { ForgetDefinitions(); }

 private:
  // TableName without surrounding blanks; a blank one raises "Missing TableName property".
  std::string CheckedTableName() const;
  void SetIndexText(const std::string& text, bool byFields);
  // The index the text names: the name itself, or the index found for a field list.
  std::string ResolveIndexName(const std::string& text, bool byFields);
  // A property that names the table changed: its definitions must be read again.
  void ForgetDefinitions();
  // IndexDefs and the advanced index definitions from the engine's, marked up to date.
  void TakeIndexDefs(const TDUDIndexDefs& indexes);
  void TakeFieldDefs(const TDUDLocalCursor& cursor);
  // Runs the action on the open cursor (browse mode first) or on a cursor of its own.
  void WithTableCursor(const std::function<void(TDUDLocalCursor&)>& action);
  // Another component on a table of this table's database (or of the named database).
  void PrepareSibling(TDUDTable& sibling, const std::string& tableName, const std::string& databaseName = {}) const;

  // One structure operation: the table name and a reference to the database (structure_operation.h).
  class StructureOperation;
  // Makes the named index current: the range goes, the key description and the master range are
  // rebuilt for the new index.
  void SwitchIndex(const std::string& indexName);
  bool FollowsMaster() const { return masterLink_.Active() && !masterLink_.Fields().empty(); }
  std::vector<db::Variant> MasterValues() const;
  // The range keys for the master's current record: master field k on index field k.
  void BuildMasterRange();
  void MasterChanged();
  void MasterDisabled();

  std::string tableName_;
  std::string indexText_;
  bool indexByFields_ = false;
  bool storeDefs_ = false;
  TDUDExportToSqlOptions exportToSqlOptions_;
  TDUDAdvFieldDefs advFieldDefs_, storedAdvFieldDefs_;
  TDUDAdvIndexDefs advIndexDefs_, storedAdvIndexDefs_;
  bool exclusive_ = false;
  db::TMasterDataLink masterLink_;
};

}  // namespace dud
