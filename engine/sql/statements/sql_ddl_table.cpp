/*
 * Parses and runs CREATE, DROP and TRUNCATE TABLE on top of TDUDDDLTableManipulation, which reads
 * the name and the column list and supplies Target and Catalog. Each Execute opens the target
 * table and checks that the table exists or is absent as needed. It then checks views through the
 * catalog and calls the table's create, delete or empty operation. A std::exception from that call
 * is raised again under the statement's own code, carrying the original message.
 */
#include "engine/sql/statements/sql_ddl_table.h"

#include "engine/core/errors.h"

namespace dud {

void TDUDDDLCreateTable::Parse() {
  if (AtEnd()) RaiseError(30249);
  if (IsWord(rwIF)) {
    Next();
    ExpectWord(rwNOT, 30486, "NOT");
    ExpectWord(rwEXISTS, 30487, "EXISTS");
    ifNotExists_ = true;
  }
  ReadTableName();
  ReadColumnDefinitionList();
  CheckCommandEnd();
}

void TDUDDDLCreateTable::Execute(bool, bool&) {
  const auto target = Target();
  TDUDTable& table = target->Table();
  if (table.Exists()) {
    if (ifNotExists_) return;
    RaiseError(30247, TableName());
  }
  // A name already used by a view is refused with 31009. A named database file has no catalog, so
  // its tables skip this check.
  if (const auto catalog = Catalog(); catalog && catalog->IsView(TableName())) RaiseError(31009, TableName());
  // The definitions go onto the table before CreateTable, which builds the table from them.
  AddDefinitions(table);
  try {
    table.CreateTable();
  } catch (const std::exception& e) {
    RaiseError(30248, e.what());
  }
}

void TDUDDDLDropTable::Parse() {
  if (AtEnd()) RaiseError(30251);
  // IF EXISTS changes nothing: dropping a missing table is never an error.
  if (IsWord(rwIF)) {
    Next();
    ExpectWord(rwEXISTS, 30485, "EXISTS");
  }
  ReadTableName();
  CheckCommandEnd();
}

void TDUDDDLDropTable::Execute(bool, bool&) {
  const auto target = Target();
  TDUDTable& table = target->Table();
  // Returning on a missing table is what makes IF EXISTS redundant for DROP TABLE.
  if (!table.Exists()) return;
  if (const auto catalog = Catalog()) {
    const std::string reader = catalog->ViewReading(TableName());
    // A non-empty name is a view that reads this table, so the drop is refused with 31004, naming
    // both the table and the view.
    if (!reader.empty()) RaiseError(31004, TableName(), reader);
  }
  try {
    table.DeleteTable();
  } catch (const std::exception& e) {
    RaiseError(30250, e.what());
  }
}

void TDUDDDLTruncateTable::Parse() {
  if (AtEnd()) RaiseError(30490);
  if (IsWord(rwTABLE)) Next();
  ReadTableName();
  CheckCommandEnd();
}

void TDUDDDLTruncateTable::Execute(bool, bool&) {
  const auto target = Target();
  try {
    // No existence check is made here. A missing table fails inside EmptyTable and is reported as
    // 30491.
    target->Table().EmptyTable();
  } catch (const std::exception& e) {
    RaiseError(30491, e.what());
  }
}

}  // namespace dud
