// Shows the database engine at work until the till's screens exist: a table in the in-memory
// database with an auto-increment key and a not-null name, records inserted, updated, deleted and
// walked in both directions with their record numbers.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "engine/storage/memory_database_data.h"
#include "engine/storage/memory_table_data.h"
#include "engine/storage/record_buffer.h"

using namespace dud;

namespace {

struct Demo {
  TDUDSessionData session;
  TDUDCursorState cursor;
  std::vector<uint8_t> buffer;
  TDUDTableData* table = nullptr;

  const TDUDFieldDefs& Fields() const { return table->FieldManager().Fields(); }

  void Open() {
    TDUDFieldDefs fields;
    fields.Add(std::make_unique<TDUDFieldDef>("ID", aftAutoinc));
    fields.Add(std::make_unique<TDUDFieldDef>("NAAM", aftString, 30));
    fields.Add(std::make_unique<TDUDFieldDef>("PRIJS", aftCurrency));
    TDUDConstraintDefs constraints;
    constraints.Add(std::make_unique<TDUDConstraintDefNotNull>()).SetTarget("NAAM", -1);

    MemoryDatabase().ConnectSession(session);
    cursor.TableName = "Artikel";
    cursor.Session = &session;
    table = &MemoryDatabase().GetTableData(cursor);
    table->ConnectCursor(cursor);
    table->CreateTable(cursor, fields, constraints, {});
    buffer.resize(static_cast<size_t>(cursor.RecordSize));
    cursor.CurrentBuffer = buffer.data();
  }

  void Insert(const char* name, double price) {
    InitNewRecord(Fields(), buffer.data());
    SetFieldData(1, Fields(), name, buffer.data());
    SetFieldData(2, Fields(), &price, buffer.data());
    table->FieldManager().AssignAutoincValues(session, buffer.data());
    table->CheckConstraints(cursor, buffer.data(), true, true);
    table->InsertRecord(cursor);
  }

  void Print() {
    int32_t id = 0;
    char name[31] = "";
    double price = 0;
    GetFieldData(0, Fields(), &id, buffer.data());
    bool hasName = GetFieldData(1, Fields(), name, buffer.data());
    GetFieldData(2, Fields(), &price, buffer.data());
    std::printf("  #%lld  ID %-3d %-20s %8.2f\n", static_cast<long long>(table->GetRecNo(cursor)), id,
                hasName ? name : "(null)", price);
  }

  void Walk(bool forwards) {
    std::cout << (forwards ? "Forwards:\n" : "Backwards:\n");
    cursor.AtBOF = forwards;
    cursor.AtEOF = !forwards;
    while (table->GetRecord(cursor, forwards ? grmNext : grmPrior) == grFound) Print();
  }
};

}  // namespace

int main() {
  try {
    Demo demo;
    demo.Open();
    std::cout << "Table 'Artikel' in the in-memory database '" << MemoryDatabase().DatabaseName() << "'\n";
    demo.Insert("Koffie", 2.60);
    demo.Insert("Thee", 2.40);
    demo.Insert("Spaghetti bolognese", 14.50);
    demo.Insert("Dame blanche", 7.00);
    demo.Walk(true);

    std::cout << "Inserting an article without a name:\n  ";
    try {
      demo.Insert("", 1.0);
    } catch (const EDUDException& e) {
      std::cout << e.what() << "\n";
    }

    std::cout << "Record 2 gets a new price, record 3 is deleted.\n";
    demo.table->SetRecNo(demo.cursor, 2);
    demo.table->GetRecord(demo.cursor, grmCurrent);
    double price = 2.55;
    SetFieldData(2, demo.Fields(), &price, demo.buffer.data());
    demo.table->UpdateRecord(demo.cursor);
    demo.table->SetRecNo(demo.cursor, 3);
    demo.table->GetRecord(demo.cursor, grmCurrent);
    demo.table->DeleteRecord(demo.cursor);
    demo.Insert("Pannenkoek", 6.50);
    demo.Walk(false);
    std::cout << demo.table->GetRecordCount(demo.cursor) << " records; last ID generated in this session: "
              << demo.table->GetLastAutoincValue(demo.session, 0) << "\n";
    demo.table->DisconnectCursor(demo.cursor);
    MemoryDatabase().DisconnectSession(demo.session);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
}
