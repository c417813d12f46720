// A dataset serving a provider: its update handler, transactions on its database and statements run
// through a temporary query.
#include <gtest/gtest.h>

#include "engine/dataset/table_dataset.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/table_driver.h"
#include "platform/db/field.h"
#include "platform/db/memory_rows_dataset.h"

namespace dud {
namespace {

using testing::Defs;
using testing::Storage;

class DatasetProviderTest : public ::testing::Test {
 protected:
  // Each test gets an ARTIKEL table made directly through an engine cursor on its own disk
  // database, and a TDUDTable bound to it but left closed.
  DatasetProviderTest() {
    TDUDLocalCursor(*testDb.database.EngineSession(), "ARTIKEL")
        .CreateTable(Defs({TDUDFieldDef("Nummer", aftInteger), TDUDFieldDef("Naam", aftString, 20)}), {}, {});
    table.SetDatabaseName(testDb.Name());
    table.SetTableName("ARTIKEL");
  }
  // Opens the table only long enough to count its rows, leaving it closed as the tests expect.
  int Count() {
    table.Open();
    const int count = table.RecordCount();
    table.Close();
    return count;
  }

  // Declared before the table, so the database is built first and destroyed last around the table
  // that refers to it by name.
  testing::TestDatabase testDb{Storage::Disk, "DbProvider"};
  TDUDTable table;
};

TEST_F(DatasetProviderTest, AStatementRunsOnTheDatasetsDatabaseWithPositionalParameters) {
  EXPECT_TRUE(table.ProviderIsSQLBased());
  EXPECT_EQ(table.ProviderQuoteChar(), "`");
  db::TParams params;
  params.Add("a").SetAsInteger(7);
  params.Add("b").SetAsString("Cola");
  // The parameters bind to the two question marks by position, and the statement returns the
  // number of rows it inserted: 7 and 8 give 2.
  EXPECT_EQ(table.ProviderExecuteStatement("insert into ARTIKEL (Nummer, Naam) values (?, ?), (8, 'Thee')", params), 2);
  // A named marker also binds by position, taking the first parameter, so this row gets Nummer 7
  // with no Naam.
  EXPECT_EQ(table.ProviderExecuteStatement("insert into ARTIKEL (Nummer) values (:n)", params), 1);
  table.Open();
  ASSERT_TRUE(table.Locate("Nummer", {db::Variant(int32_t{7})}, {}));
  EXPECT_EQ(table.FieldByName("Naam").AsString(), "Cola");
  EXPECT_EQ(table.RecordCount(), 3);
  table.Close();
}

TEST_F(DatasetProviderTest, ATransactionHoldsTheDatabaseUntilItIsCommittedOrRolledBack) {
  // Rolled back first, then committed: the row appended inside the transaction survives only the
  // commit, and closing the table does not end the transaction.
  for (const bool commit : {false, true}) {
    table.ProviderStartTransaction();
    EXPECT_TRUE(table.ProviderInTransaction());
    table.Open();
    table.Append();
    table.FieldByName("Nummer").SetAsInteger(1);
    table.Post();
    table.Close();
    EXPECT_TRUE(table.ProviderInTransaction());
    table.ProviderEndTransaction(commit);
    EXPECT_FALSE(table.ProviderInTransaction());
    EXPECT_EQ(Count(), commit ? 1 : 0);
  }
}

TEST_F(DatasetProviderTest, TheUpdateHandlerDecidesWhetherItAppliedAChange) {
  db::TMemoryRowsDataSet delta;
  // With no handler set, ProviderUpdateRecord reports that nothing was applied.
  EXPECT_FALSE(table.ProviderUpdateRecord(db::ukInsert, delta));
  db::TUpdateKind seen = db::ukModify;
  // The handler receives the delta itself and an action preset to uaFail; ProviderUpdateRecord
  // returns true only when the handler changes it to uaApplied, as it does here for deletes.
  table.OnUpdateRecord = [&](db::TDataSet& given, db::TUpdateKind kind, db::TUpdateAction& action) {
    EXPECT_EQ(&given, &delta);
    EXPECT_EQ(action, db::uaFail);
    seen = kind;
    if (kind == db::ukDelete) action = db::uaApplied;
  };
  EXPECT_FALSE(table.ProviderUpdateRecord(db::ukInsert, delta));
  EXPECT_EQ(seen, db::ukInsert);
  EXPECT_TRUE(table.ProviderUpdateRecord(db::ukDelete, delta));
}

}  // namespace
}  // namespace dud
