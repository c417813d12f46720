// Shows the database engine at work until the till's screens exist: a database file with a table
// of articles (an auto-increment key, a not-null name, a price and an index on the name ignoring
// case); records inserted, one refused by its constraint, one updated and one deleted; the file
// closed and opened again and the table walked by its name index and backwards in physical order.
//
//   engine_demo <database file>     (the file is created anew)
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/disk_database_data.h"
#include "engine/storage/tables/table_data.h"

using namespace dud;

namespace {

// Holds what the demo's steps share: the database, a session and cursor bound to it, the record
// buffer the cursor reads into and writes from, and the table data reached through the cursor.
// Create or Reopen must run before the other methods, because they set table and size the buffer.
struct Demo {
  explicit Demo(TDUDDiskDatabaseData& db) : database(db) {}

  TDUDDiskDatabaseData& database;
  TDUDSessionData session;
  TDUDCursorState cursor;
  std::vector<uint8_t> buffer;
  // Set by Attach; null until Create or Reopen has run.
  TDUDTableData* table = nullptr;

  const TDUDFieldDefs& Fields() const { return table->FieldManager().Fields(); }

  // The cursor must name the table and session before GetTableData looks the table up through it.
  void Attach() {
    cursor.TableName = "Artikel";
    cursor.Session = &session;
    table = &database.GetTableData(cursor);
  }
  // The buffer is sized from the RecordSize that InitCursor sets, and CurrentBuffer points into
  // its storage, so the buffer must not be resized after this without rebinding.
  void Bind() {
    table->InitCursor(cursor);
    buffer.resize(static_cast<size_t>(cursor.RecordSize));
    cursor.CurrentBuffer = buffer.data();
  }

  void Create() {
    TDUDFieldDefs fields;
    // Other methods reach fields by position in this order: 0 is ID, 1 is NAAM, 2 is PRIJS.
    fields.Add(std::make_unique<TDUDFieldDef>("ID", aftAutoinc));
    fields.Add(std::make_unique<TDUDFieldDef>("NAAM", aftString, 30));
    fields.Add(std::make_unique<TDUDFieldDef>("PRIJS", aftCurrency));
    TDUDConstraintDefs constraints;
    constraints.Add(std::make_unique<TDUDConstraintDefNotNull>()).SetTarget("NAAM", -1);
    TDUDIndexDefs indexes;
    TDUDIndexDef& byName = indexes.Add(std::make_unique<TDUDIndexDef>());
    byName.Name = "OP_NAAM";
    byName.Columns = {{"NAAM", false, true, 20}};
    // The session is connected before Attach, since the table is looked up through the cursor's
    // session.
    database.ConnectSession(session);
    Attach();
    table->CreateTable(cursor, fields, constraints, indexes);
    table->ConnectCursor(cursor);
    Bind();
  }

  void Reopen() {
    // The cursor leaves the table before the session disconnects; afterwards Attach looks the
    // table up again instead of reusing the old table pointer, and Bind resizes the buffer.
    table->DisconnectCursor(cursor);
    database.DisconnectSession(session);  // the last session closes the file
    database.ConnectSession(session);
    Attach();
    table->ConnectCursor(cursor);
    Bind();
  }

  // Builds the record in the buffer step by step: a blank record, then defaults, then name and
  // price by position, then the auto-increment ID. The constraints are checked before
  // InsertRecord, so a record they refuse is never inserted.
  void Insert(const char* name, double price) {
    InitNewRecord(Fields(), buffer.data());
    table->FieldManager().ApplyDefaults(buffer.data());
    SetFieldData(1, Fields(), name, buffer.data());
    SetFieldData(2, Fields(), &price, buffer.data());
    table->FieldManager().AssignAutoincValues(session, buffer.data());
    table->CheckConstraints(cursor, buffer.data(), true, true);
    table->InsertRecord(cursor);
  }

  // Makes record recNo current and reads it into the buffer, so later field changes, UpdateRecord
  // and DeleteRecord act on that record.
  void GoTo(int64_t recNo) {
    table->SetRecNo(cursor, recNo);
    table->GetRecord(cursor, grmCurrent);
  }

  void Print() {
    int32_t id = 0;
    // 31 bytes holds the 30 declared for NAAM plus the terminating zero.
    char name[31] = "";
    double price = 0;
    GetFieldData(0, Fields(), &id, buffer.data());
    // GetFieldData's result tells whether the name has a value; a missing name prints as "(null)".
    const bool hasName = GetFieldData(1, Fields(), name, buffer.data());
    GetFieldData(2, Fields(), &price, buffer.data());
    std::printf("  #%lld  ID %-3d %-22s %8.2f\n", static_cast<long long>(table->GetRecNo(cursor)), id,
                hasName ? name : "(null)", price);
  }

  // A null index name selects index ID -1, which the demo uses for physical order. Setting AtBOF
  // for a forward walk, or AtEOF for a backward one, places the cursor before the first or after
  // the last record, so the first grmNext or grmPrior gives the first or last record.
  void Walk(const char* index, bool forwards) {
    const TDUDIndexDef* def = index ? table->IndexManager().IndexDefs().FindByName(index) : nullptr;
    cursor.CurrentIndexID = def ? def->ObjectID : -1;
    std::cout << (index ? std::string("By index ") + index : std::string("In physical order"))
              << (forwards ? "" : ", backwards") << ":\n";
    cursor.AtBOF = forwards;
    cursor.AtEOF = !forwards;
    while (table->GetRecord(cursor, forwards ? grmNext : grmPrior) == grFound) Print();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Without an argument the file is engine_demo.dud in the current directory; any existing file of
  // that name is removed first.
  const std::string file = argc > 1 ? argv[1] : "engine_demo.dud";
  try {
    std::filesystem::remove(file);
    TDUDDiskDatabaseData database(file, {});
    database.CreateDatabase();
    std::cout << "Database file " << file << "\n";

    Demo demo(database);
    demo.Create();
    demo.Insert("Koffie", 2.60);
    demo.Insert("thee", 2.40);
    demo.Insert("Spaghetti bolognese", 14.50);
    demo.Insert("Dame blanche", 7.00);
    demo.Insert("appeltaart", 4.20);
    demo.Walk(nullptr, true);

    std::cout << "Inserting an article without a name:\n  ";
    try {
      // This is the insert the NOT NULL constraint on NAAM is meant to refuse; its EDUDException
      // is printed and the demo goes on.
      demo.Insert("", 1.0);
    } catch (const EDUDException& e) {
      std::cout << e.what() << "\n";
    }

    std::cout << "Record 2 gets a new price, record 3 is deleted; the file is closed and opened again.\n";
    demo.GoTo(2);
    double price = 2.55;
    // After GoTo(2) the buffer holds record 2, so only its price changes and UpdateRecord writes
    // the record back.
    SetFieldData(2, demo.Fields(), &price, demo.buffer.data());
    demo.table->UpdateRecord(demo.cursor);
    demo.GoTo(3);
    demo.table->DeleteRecord(demo.cursor);
    // Inserted after the delete and before reopening, so the walks after reopening show the
    // update, the deletion and this new record together.
    demo.Insert("Pannenkoek", 6.50);
    demo.Reopen();
    demo.Walk("OP_NAAM", true);
    demo.Walk(nullptr, false);
    std::cout << demo.table->GetRecordCount(demo.cursor) << " records in " << std::filesystem::file_size(file)
              << " bytes\n";
    // The cursor disconnects before the session, whose disconnection closes the file before
    // database goes out of scope.
    demo.table->DisconnectCursor(demo.cursor);
    database.DisconnectSession(demo.session);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
}
