// The till's tables: every stored field and index of the thirteen tables, which of the fields the
// data module binds as field objects, and how each table is ordered. The database tool creates the
// tables from this description and the data module declares its datasets from it, so the two cannot
// drift apart.
#pragma once

#include <string>
#include <vector>

#include <optional>

#include "platform/db/field_defs.h"

namespace db {
class TDataSet;
}

namespace till {

struct TFieldSchema {
  std::string name;
  db::TFieldType type;
  int size = 0;  // characters, for strings
  bool required = false;
  // The data module binds the field; a field without a field object is never read by the till.
  bool fieldObject = true;
  // For a boolean field: the value the engine stores when a new record leaves the field unset.
  std::optional<bool> defaultBoolean = std::nullopt;
};

struct TIndexSchema {
  std::string name;
  std::string fields;  // names separated by ';'
  db::TIndexOptions options;
  std::string caseInsFields;  // the fields compared ignoring case, when not all of them
};

struct TTableSchema {
  std::string datasetName;  // the data module's dataset ("TParts")
  std::string tableName;    // the stored table ("Parts")
  // The data module declares the table's field and index definitions; for the other tables it
  // declares only field objects and the definitions serve the database tool alone.
  bool declaresDefinitions = false;
  std::vector<TFieldSchema> fields;  // in stored order, which is also the order of the field objects
  std::vector<TIndexSchema> indexes;
  std::string indexFieldNames;  // the fields the dataset is ordered by ("" for none)
};

// The thirteen tables in the order the data module declares its datasets: TParts, Tverkopers,
// TOrders, TOrderlyn, TTafels, TBtw, TDefault, TDoel, TTeksten, TZone, THoofdgroep, TSubgroep,
// THistoriek.
const std::vector<TTableSchema>& TillTables();
// The tables the till keeps beside those, for what it does beyond them: TTicketopties (one row: the
// receipt's extras), TAfrekeningen (one row per settled order), TDagafsluitingen and
// TDagafsluitingBtw (the day closings and their VAT per rate), TBetaalwijzen (the ways to pay) and
// TBetalingen (the payments of settled orders). The database tool creates them;
// the till reads them only where they exist, so a file without them works as before.
const std::vector<TTableSchema>& TillOwnTables();
// Both lists, the thirteen first.
std::vector<TTableSchema> AllTillTables();
// The table of a dataset name, of either list; throws std::out_of_range for an unknown one.
const TTableSchema& TillTable(const std::string& datasetName);

// Fills a closed dataset's FieldDefs and IndexDefs with the table's definitions (stored defaults
// are not part of them: the database tool gives those to the engine itself).
void DeclareDefinitions(db::TDataSet& dataSet, const TTableSchema& table);
// Declares the table's field objects on a closed dataset.
void DeclareFieldObjects(db::TDataSet& dataSet, const TTableSchema& table);

}  // namespace till
