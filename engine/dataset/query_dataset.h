// TDUDQuery: the dataset that shows the result of an SQL statement, or runs statements that return
// none. Its cursor does not come from opening a table: on open the query hands its SQL text and
// parameter values to an SQL processor and shows the cursor the processor returns, which belongs
// to the processor's last statement (the query only borrows it).
//
// Life cycle: unprepared -> prepared (a processor exists and the database is referenced) -> open
// -> closed, which unprepares again, so every open lexes and parses the text anew. ExecSQL runs
// the text without a result and leaves the query unprepared with the rows-affected count saved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/dud_dataset.h"
#include "platform/db/data_link.h"
#include "platform/db/params.h"

namespace dud {

class TDUDLocalSQLProcessor;
class TDUDQuery;

// The link to the DataSource whose dataset supplies parameter values: when that dataset opens or
// moves to another record, an open query runs again.
class TDUDQueryDataLink : public db::TDetailDataLink {
 public:
  explicit TDUDQueryDataLink(TDUDQuery& query) : query_(query) {}
  db::TDataSet* DetailDataSet() const override;

 protected:
  void ActiveChanged() override { RefreshQuery(); }
  void RecordChanged(db::TField* field) override;
  void CheckBrowseMode() override;

 private:
  void RefreshQuery();
  TDUDQuery& query_;
};

class TDUDQuery : public TDUDDataSet {
 public:
  TDUDQuery();
  ~TDUDQuery() override;

  // --- The SQL text, as lines. Every change of the lines disconnects the query and, with
  // ParamCheck, finds the parameters of the new text (values carried over by name).
  const std::vector<std::string>& SQL() const { return sql_; }
  // Replaces the lines when the text differs.
  void SetSQL(const std::vector<std::string>& lines);
  void AddSQL(const std::string& line);
  void ClearSQL();
  // The lines joined by line breaks.
  std::string SQLText() const;
  // The text with every parameter replaced by '?'.
  const std::string& ParsedText() const { return parsedText_; }

  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool check) { paramCheck_ = check; }
  db::TParams& Params() { return params_; }
  // Gives each parameter's value to the first parameter here of the same name (ignoring case).
  void SetParams(const db::TParams& params) { params_.AssignValues(params); }
  bool RequestLive() const { return requestLive_; }
  void SetRequestLive(bool live);
  // On (the default): column and CAST types may be written as other SQL engines name them (INT,
  // BIGINT, REAL, DOUBLE PRECISION, NUMERIC, DECIMAL, TEXT, VARCHAR without a size). Off: only the
  // names of the engine's type table, the others refused (30232, 30077). Takes effect when prepared.
  bool TypeNameSynonyms() const { return typeNameSynonyms_; }
  void SetTypeNameSynonyms(bool enabled);

  // The data source whose dataset supplies parameter values by name ("Circular datalinks are not
  // allowed" when that dataset is linked back to this query).
  db::TDataSource* DataSource() const { return dataLink_.DataSource(); }
  void SetDataSource(db::TDataSource* source);
  db::TDataSource* GetDataSource() const override { return DataSource(); }

  bool Prepared() const { return processor_ != nullptr; }
  // Preparing an open query raises 30141; a text shorter than 2 characters raises 30142.
  void SetPrepared(bool prepared);
  void Prepare() { SetPrepared(true); }
  void UnPrepare() { SetPrepared(false); }
  // Runs the text without a result; the query must be closed.
  void ExecSQL();
  // The total of the last run while prepared, else the saved count (-1 until one was saved).
  int64_t RowsAffected() const;
  // A read-only result runs again; a live one is refreshed like a table.
  void Refresh() override;
  // Closes and unprepares.
  void Disconnect();
  // While open: how the statement reads its tables, one line per step of its operator tree (which
  // index or whole-table read serves each table, joins, groups, sorts); empty when closed.
  std::string Plan() const;

  bool IsQuery() const override { return true; }
  void CloseForDatabase() override { Disconnect(); }

 protected:
  void OpenCursor() override;
  void CloseCursor() override;

 private:
  friend class TDUDQueryDataLink;

  void SQLChanged();
  // Prepares and runs the text: for a result (the cursor, or none) or only for its effects.
  TDUDLocalCursor* Run(bool executeOnly);
  // Parameters without a value take the DataSource dataset's field of their name.
  void TakeMasterValues();
  void PassParameters();
  void Unprepare();

  std::vector<std::string> sql_;
  std::string parsedText_;
  db::TParams params_;
  bool paramCheck_ = true;
  bool requestLive_ = false;
  bool typeNameSynonyms_ = true;
  TDUDQueryDataLink dataLink_{*this};
  std::unique_ptr<TDUDLocalSQLProcessor> processor_;
  int64_t savedRowsAffected_ = -1;
  // The last run produced no result cursor, so its count is kept when the query unprepares.
  bool keepRowsAffected_ = false;
};

}  // namespace dud
