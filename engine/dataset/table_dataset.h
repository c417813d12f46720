// A dataset on one stored table, named by TableName, of the database named by DatabaseName in the
// session named by SessionName ("MEMORY", any letter case, is the built-in in-memory database).
// While open it holds a reference to its database, which closes it when the database closes.
//
// Master-detail: with MasterSource and MasterFields set, the dataset shows only the records whose
// leading fields of the current index equal the master fields of the master's current record (a
// range on the index; a NULL master value shows no records), follows the master as it moves, and
// gives new records the master's values.
#pragma once

#include <string>

#include "engine/dataset/database.h"
#include "engine/dataset/dud_dataset.h"
#include "platform/db/data_link.h"

namespace dud {

class TDUDTable : public TDUDDataSet, public TDUDDatabaseClient {
 public:
  TDUDTable();
  ~TDUDTable() override;

  const std::string& DatabaseName() const { return databaseName_; }
  // Only while closed; "MEMORY" (any case) also sets InMemory.
  void SetDatabaseName(const std::string& name);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& name);
  bool InMemory() const { return inMemory_; }
  // Only while closed; true also sets DatabaseName to "MEMORY".
  void SetInMemory(bool inMemory);
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& name);
  const std::string& IndexName() const { return indexName_; }
  // An open table re-reads its records in the new index's order.
  void SetIndexName(const std::string& name);
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool exclusive);
  // The table's storage kind; the engine keeps one.
  std::string TableType() const { return "Default"; }
  // The database this table holds a reference to while open.
  TDUDDatabase* Database() const { return database_; }

  db::TDataSource* MasterSource() const { return masterLink_.DataSource(); }
  void SetMasterSource(db::TDataSource* source);
  const std::string& MasterFields() const { return masterLink_.FieldNames(); }
  void SetMasterFields(std::string fields) { masterLink_.SetFieldNames(std::move(fields)); }
  db::TDataSource* GetDataSource() const override { return MasterSource(); }

  bool IsQuery() const override { return false; }
  void CloseForDatabase() override { Close(); }

 protected:
  void OpenCursor() override;
  void CloseCursor() override;
  void InternalOpen() override;
  void DoOnNewRecord() override;

 private:
  void ReleaseDatabase();
  // Makes the named index current: the range goes, the key description and the master range are
  // rebuilt for the new index.
  void SwitchIndex(const std::string& indexName);
  bool FollowsMaster() const { return masterLink_.Active() && !masterLink_.Fields().empty(); }
  std::vector<db::Variant> MasterValues() const;
  // The range keys for the master's current record: master field k on index field k.
  void BuildMasterRange();
  void MasterChanged();
  void MasterDisabled();

  std::string databaseName_;
  std::string sessionName_;
  std::string tableName_;
  std::string indexName_;
  bool inMemory_ = false;
  bool exclusive_ = false;
  TDUDDatabase* database_ = nullptr;
  db::TMasterDataLink masterLink_;
};

}  // namespace dud
