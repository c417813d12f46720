// Two tills on one multi-user database file: what one edits the other cannot edit meanwhile, and a
// commit waits for the tables it changed to be free of readers.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/dataset/local_cursor.h"
#include "engine/dataset/table_dataset.h"
#include "engine/storage/tables/disk_database_data.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/table_driver.h"
#include "platform/db/field.h"

namespace dud {
namespace {

using testing::Defs;
using testing::ErrorOf;
using testing::ScratchDirectory;

// Two sessions of this process on one multi-user file, each with a table dataset on TAFELS
// holding one record (NR 4). Lock waits are counted, not slept.
class MultiUserDataSet : public ::testing::Test {
 protected:
  MultiUserDataSet() {
    for (TDUDDatabase* database : {&first, &second}) {
      database->SetDatabaseName(database == &first ? "kassa1" : "kassa2");
      database->SetDatabaseFileName(directory.File("kassa.dud"));
      database->SetMultiUser(true);
    }
    first.CreateDatabase();
    first.SetConnected(true);
    second.SetConnected(true);
    TDUDLocalCursor(*first.EngineSession(), "TAFELS")
        .CreateTable(Defs({TDUDFieldDef("NR", aftInteger)}), {}, {});
    dynamic_cast<TDUDDiskDatabaseData&>(*first.EngineSession()->Database())
        .LockManager()
        ->SetPause([this](uint32_t) { ++pauses; });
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
  }

  ScratchDirectory directory;
  TDUDDatabase first{nullptr, "Till1"}, second{nullptr, "Till2"};
  int pauses = 0;
  TDUDTable one, other;
};

TEST_F(MultiUserDataSet, SecondSessionIsRefusedTheRecordTheFirstEdits) {
  EXPECT_NE(first.EngineSession()->SessionID, second.EngineSession()->SessionID);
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
}

// While another session reads the table, a commit cannot write-lock it: nothing is applied and
// the transaction stays open, to be committed once the reader is done.
TEST_F(MultiUserDataSet, RefusedCommitKeepsTheTransaction) {
  first.StartTransaction();
  one.Edit();
  one.FieldByName("NR").SetAsInteger(8);
  one.Post();
  TDUDLocalCursor reader(*second.EngineSession(), "TAFELS");
  reader.OpenTable();
  ASSERT_TRUE(reader.LockTable(ltRead, 1, 0));
  EXPECT_EQ(ErrorOf([&] { first.Commit(false); }),
            "Cannot commit changes. Locks of modified tables failed - Native error: 20233");
  EXPECT_TRUE(first.InTransaction());
  other.Refresh();
  EXPECT_EQ(other.FieldByName("NR").AsInteger(), 4);
  reader.UnlockTable(ltRead, false);
  first.Commit(false);
  EXPECT_FALSE(first.InTransaction());
  other.Refresh();
  EXPECT_EQ(other.FieldByName("NR").AsInteger(), 8);
}

// Every record page of the file marked as stored encrypted (which this database cannot read) or
// back, with a new change stamp so that the cached copies are read again.
void MarkRecordPagesUnreadable(const std::string& fileName, bool unreadable) {
  constexpr size_t kPagesAt = 380, kPageSize = 4096;
  std::fstream file(fileName, std::ios::in | std::ios::out | std::ios::binary);
  std::vector<uint8_t> page(kPageSize);
  for (size_t at = kPagesAt;; at += kPageSize) {
    file.seekg(static_cast<std::streamoff>(at));
    if (!file.read(reinterpret_cast<char*>(page.data()), kPageSize)) break;
    if (LoadLE<uint16_t>(page.data() + page_header::kType) != ptTableRecord) continue;
    StoreLE(page.data() + page_header::kStamp, LoadLE<int32_t>(page.data() + page_header::kStamp) + 1);
    page[page_header::kEncryptedFlag] = unreadable ? 1 : 0;
    file.seekp(static_cast<std::streamoff>(at));
    file.write(reinterpret_cast<const char*>(page.data()), kPageSize);
  }
}

// An engine error in the middle of an edit leaves no lock behind: once the file reads again the
// record can be edited, by this session and by others.
TEST_F(MultiUserDataSet, AnEditThatFailsLeavesTheRecordUnlocked) {
  first.StartTransaction();
  MarkRecordPagesUnreadable(directory.File("kassa.dud"), true);
  EXPECT_NE(ErrorOf([&] { one.Edit(); }), "");
  first.Rollback();
  MarkRecordPagesUnreadable(directory.File("kassa.dud"), false);
  one.Refresh();
  one.Edit();
  one.FieldByName("NR").SetAsInteger(9);
  one.Post();
  other.Refresh();
  other.Edit();
  other.FieldByName("NR").SetAsInteger(10);
  other.Post();
  one.Refresh();
  EXPECT_EQ(one.FieldByName("NR").AsInteger(), 10);
}

}  // namespace
}  // namespace dud
