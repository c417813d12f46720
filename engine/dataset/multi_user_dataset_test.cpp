// Two tills on one multi-user database file: what one edits, the other cannot edit meanwhile.
#include <gtest/gtest.h>

#include "engine/dataset/table_dataset.h"
#include "engine/storage/disk_database_data.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/table_driver.h"
#include "platform/db/field.h"

namespace dud {
namespace {

using testing::Defs;
using testing::ErrorOf;
using testing::ScratchDirectory;

TEST(MultiUserDataSet, SecondSessionIsRefusedTheRecordTheFirstEdits) {
  ScratchDirectory directory;
  TDUDDatabase first(nullptr, "Till1"), second(nullptr, "Till2");
  for (TDUDDatabase* database : {&first, &second}) {
    database->SetDatabaseName(database == &first ? "kassa1" : "kassa2");
    database->SetDatabaseFileName(directory.File("kassa.dud"));
    database->SetMultiUser(true);
  }
  first.CreateDatabase();
  first.SetConnected(true);
  second.SetConnected(true);
  EXPECT_NE(first.EngineSession()->SessionID, second.EngineSession()->SessionID);
  TDUDLocalCursor(*first.EngineSession(), "TAFELS").CreateTable(Defs({TDUDFieldDef("NR", aftInteger)}), {}, {});
  // The record lock's waits are counted, not slept.
  int pauses = 0;
  dynamic_cast<TDUDDiskDatabaseData&>(*first.EngineSession()->Database()).LockManager()->SetPause([&](uint32_t) {
    ++pauses;
  });

  TDUDTable one, other;
  one.SetDatabaseName("kassa1");
  other.SetDatabaseName("kassa2");
  for (TDUDTable* table : {&one, &other}) {
    table->SetTableName("TAFELS");
    table->Open();
  }
  one.Append();
  one.FieldByName("NR").SetAsInteger(4);
  one.Post();
  other.Refresh();
  ASSERT_EQ(other.RecordCount(), 1);

  one.Edit();
  one.FieldByName("NR").SetAsInteger(5);
  EXPECT_EQ(ErrorOf([&] { other.Edit(); }), "Vorkante Engine Error # -12 Record is locked");
  EXPECT_GT(pauses, 0);
  EXPECT_EQ(other.State(), db::dsBrowse);
  one.Post();

  // Editing what it still shows, the other session finds the record changed meanwhile.
  EXPECT_EQ(ErrorOf([&] { other.Edit(); }),
            "Vorkante Engine Error # -4 Error updating record - record was modified by other process");
  other.Refresh();
  EXPECT_EQ(other.FieldByName("NR").AsInteger(), 5);
  other.Edit();
  other.FieldByName("NR").SetAsInteger(6);
  other.Post();
  one.Refresh();
  EXPECT_EQ(one.FieldByName("NR").AsInteger(), 6);
  one.Close();
  other.Close();
}

}  // namespace
}  // namespace dud
