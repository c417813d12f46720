/*
 * Imports a CSV file into a table as a single transaction. ImportCsv opens the table through the
 * database's session and reads records with CsvReader. It uses the first record as a header when
 * HeaderFields names a field for each value, and otherwise takes every field through AllFields.
 * StoreRecord appends and posts each row. Any failure rolls the whole transaction back, and
 * progress is measured as bytes read against the file's size.
 */
#include "tools/sql_shell/csv_import.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/dataset/table_dataset.h"
#include "platform/db/field.h"
#include "tools/sql_shell/csv_reader.h"

namespace sql_shell {
namespace {

// The fields a header names, or none when the record is no header.
std::vector<db::TField*> HeaderFields(const dud::TDUDTable& table, const std::vector<std::string>& record) {
  std::vector<db::TField*> fields;
  for (const std::string& name : record) {
    db::TField* field = table.FindField(name);
    // One unknown name is enough to treat the record as data, so an empty vector is returned.
    if (field == nullptr) return {};
    fields.push_back(field);
  }
  return fields;
}

std::vector<db::TField*> AllFields(const dud::TDUDTable& table) {
  std::vector<db::TField*> fields;
  for (int i = 0; i < table.FieldCount(); ++i) fields.push_back(&table.Fields(i));
  return fields;
}

void StoreRecord(dud::TDUDTable& table, const std::vector<db::TField*>& fields,
                 const std::vector<std::string>& record, int64_t line) {
  // A record needs exactly one value per field: with 3 fields, the row "a,b" fails with "3 velden
  // verwacht, 2 gevonden".
  if (record.size() != fields.size())
    throw ImportError("regel " + std::to_string(line) + ": " + std::to_string(fields.size()) +
                      " velden verwacht, " + std::to_string(record.size()) + " gevonden");
  table.Append();
  try {
    for (size_t i = 0; i < fields.size(); ++i) {
      // An empty CSV value clears the field, storing NULL rather than an empty string.
      if (record[i].empty())
        fields[i]->Clear();
      else
        fields[i]->SetAsString(record[i]);
    }
    table.Post();
  } catch (const std::exception& e) {
    // Cancel drops the half-filled append before the error is raised again with its line, and the
    // caller's Rollback then undoes the rows already posted.
    table.Cancel();
    throw ImportError("regel " + std::to_string(line) + ": " + e.what());
  }
}

}  // namespace

int64_t ImportCsv(dud::TDUDDatabase& database, const CsvImportRequest& request) {
  std::ifstream in(request.fileName, std::ios::binary);
  if (!in) throw ImportError("kan " + request.fileName + " niet lezen");
  std::error_code ignored;
  // When the size cannot be read, file_size reports the error code and returns the all-ones value,
  // which this cast turns into -1; progress then jumps straight to 100.
  const auto fileSize = static_cast<int64_t>(std::filesystem::file_size(request.fileName, ignored));
  // An open transaction is refused because this import commits or rolls back on its own and would
  // end it.
  if (database.InTransaction())
    throw ImportError("er loopt al een transactie: sluit ze eerst af met COMMIT of ROLLBACK");

  dud::TDUDTable table;
  table.SetSessionName(database.SessionName());
  table.SetDatabaseName(database.DatabaseName());
  table.SetTableName(request.tableName);
  table.Open();
  CsvReader reader(in);
  std::vector<std::string> record;
  int64_t stored = 0;
  int percent = 0;
  database.StartTransaction();
  try {
    std::vector<db::TField*> fields;
    if (reader.Next(record)) {
      fields = HeaderFields(table, record);
      // If the first record is no header, it is stored as data using every field of the table, in
      // table order.
      if (fields.empty()) {
        fields = AllFields(table);
        StoreRecord(table, fields, record, reader.RecordLine());
        ++stored;
      }
    }
    while (reader.Next(record)) {
      StoreRecord(table, fields, record, reader.RecordLine());
      ++stored;
      // For example, 512 of 2048 bytes read gives 25; onProgress is called only when the whole
      // percentage rises.
      const int now = fileSize > 0 ? static_cast<int>(reader.BytesRead() * 100 / fileSize) : 100;
      if (now > percent && request.onProgress) request.onProgress(percent = now);
    }
    database.Commit();
  } catch (const CsvError& e) {
    database.Rollback();
    throw ImportError(e.what());
  } catch (...) {
    database.Rollback();
    throw;
  }
  // Ensures the caller's last report is 100 even when rounding or an empty file kept the
  // percentage lower.
  if (percent < 100 && request.onProgress) request.onProgress(100);
  return stored;
}

}  // namespace sql_shell
