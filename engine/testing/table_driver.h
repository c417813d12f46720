// Drives a table object the way the engine cursor does: a session, a cursor with its record buffer
// and position, and the calling order of posting an insert (auto-increment values, constraints,
// insert). Shared by the storage tests of every engine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/value_encoding.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/database_data.h"
#include "engine/storage/tables/table_data.h"
#include "engine/testing/error_capture.h"

namespace dud::testing {

inline TDUDFieldDefs Defs(std::initializer_list<TDUDFieldDef> items) {
  TDUDFieldDefs defs;
  for (const TDUDFieldDef& item : items) defs.Add(std::make_unique<TDUDFieldDef>(item));
  return defs;
}

// An index definition over the columns (ascending and case-sensitive unless a column says otherwise).
inline TDUDIndexDef Index(const std::string& name, std::vector<TDUDIndexColumn> columns, bool unique = false,
                          bool primary = false) {
  TDUDIndexDef index;
  index.Name = name;
  index.Columns = std::move(columns);
  index.Unique = unique;
  index.Primary = primary;
  return index;
}

inline TDUDIndexDefs Indexes(std::initializer_list<TDUDIndexDef> items) {
  TDUDIndexDefs defs;
  for (const TDUDIndexDef& item : items) defs.Add(std::make_unique<TDUDIndexDef>(item));
  return defs;
}

class TableDriver {
 public:
  explicit TableDriver(TDUDDatabaseData& db) : database(db) {}

  TDUDTableData& Create(const std::string& name, const TDUDFieldDefs& fields,
                        const TDUDConstraintDefs& constraints = {}, const TDUDIndexDefs& indexes = {}) {
    cursor.TableName = name;
    cursor.Session = &session;
    cursor.CurrentIndexID = -1;
    database.ConnectSession(session);
    table = &database.GetTableData(cursor);
    table->CreateTable(cursor, fields, constraints, indexes);
    table->ConnectCursor(cursor);
    buffer.assign(static_cast<size_t>(cursor.RecordSize), 0);
    cursor.CurrentBuffer = buffer.data();
    return *table;
  }
  // Connects the cursor to an existing table.
  TDUDTableData& OpenTable(const std::string& name) {
    cursor.TableName = name;
    cursor.Session = &session;
    cursor.CurrentIndexID = -1;
    if (database.SessionCount() == 0) database.ConnectSession(session);
    table = &database.GetTableData(cursor);
    table->ConnectCursor(cursor);
    table->InitCursor(cursor);
    buffer.assign(static_cast<size_t>(cursor.RecordSize), 0);
    cursor.CurrentBuffer = buffer.data();
    return *table;
  }
  // Disconnects the cursor and the session (a disk database then closes its file).
  void CloseAll() {
    if (table) table->DisconnectCursor(cursor);
    database.DisconnectSession(session);
    table = nullptr;
  }
  const TDUDFieldDefs& Fields() const { return table->FieldManager().Fields(); }

  // Navigates by the named index from now on ("" for physical order).
  void UseIndex(const std::string& name) {
    const TDUDIndexDef* index = table->IndexManager().IndexDefs().FindByName(name);
    cursor.CurrentIndexID = index ? index->ObjectID : -1;
  }

  void Post(const std::function<void(uint8_t*)>& fill = {}) {
    InitNewRecord(Fields(), buffer.data());
    table->FieldManager().ApplyDefaults(buffer.data());
    if (fill) fill(buffer.data());
    table->FieldManager().AssignAutoincValues(session, buffer.data());
    table->CheckConstraints(cursor, buffer.data(), true, true);
    if (!table->InsertRecord(cursor)) throw std::runtime_error("insert refused");
  }
  void PostInteger(int fieldNo, int64_t value) {
    Post([&](uint8_t* record) { SetInteger(record, fieldNo, value); });
  }
  // Changes the current record through `change`, checks the constraints and updates it.
  void Update(const std::function<void(uint8_t*)>& change) {
    change(buffer.data());
    table->CheckConstraints(cursor, buffer.data(), true, false);
    if (!table->UpdateRecord(cursor)) throw std::runtime_error("update refused");
  }
  void SetInteger(uint8_t* record, int fieldNo, int64_t value) {
    uint8_t bytes[8];
    StoreLE(bytes, value);
    SetFieldData(fieldNo, Fields(), bytes, record);
  }
  int64_t IntegerAt(int fieldNo) {
    int64_t value = 0;
    if (!GetFieldData(fieldNo, Fields(), &value, buffer.data())) return INT64_MIN;  // NULL
    switch (Fields().Item(fieldNo).MemoryDataSize()) {
      case 2:
        return static_cast<int16_t>(value);
      case 4:
        return static_cast<int32_t>(value);
      default:
        return value;
    }
  }
  std::string StringAt(int fieldNo) {
    std::vector<char> text(static_cast<size_t>(Fields().Item(fieldNo).MemoryDataSize()) + 1, 0);
    if (!GetFieldData(fieldNo, Fields(), text.data(), buffer.data())) return "<null>";
    return text.data();
  }
  TDUDGetRecordResult Move(TDUDGetRecordMode mode) { return table->GetRecord(cursor, mode); }
  void First() {
    cursor.AtBOF = true;
    cursor.AtEOF = false;
  }
  void Last() {
    cursor.AtBOF = false;
    cursor.AtEOF = true;
  }
  // What `read` gives for every record, in the cursor's order, walking forwards or backwards.
  template <class T>
  std::vector<T> WalkWith(const std::function<T()>& read, bool forwards) {
    std::vector<T> values;
    forwards ? First() : Last();
    while (Move(forwards ? grmNext : grmPrior) == grFound) values.push_back(read());
    return values;
  }
  std::vector<int64_t> Walk(int fieldNo, bool forwards) {
    return WalkWith<int64_t>([&] { return IntegerAt(fieldNo); }, forwards);
  }

  TDUDDatabaseData& database;
  TDUDSessionData session;
  TDUDCursorState cursor;
  std::vector<uint8_t> buffer;
  TDUDTableData* table = nullptr;
};

}  // namespace dud::testing
