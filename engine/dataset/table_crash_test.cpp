// A process making one transaction on a table with several indexes is killed at each of its file
// changes in turn (cleanly, and in the long sweep also half-way through a write); the reopened
// table then holds exactly the records before or after the transaction, and every index lists
// exactly the table's records. The long sweep is scripts/crash_sweep.sh (ZAVRO_CRASH_SEEDS sets
// how many different transactions, each also torn).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "engine/dataset/database.h"
#include "engine/dataset/table_dataset.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/file_fault_support.h"
#include "platform/db/field.h"

namespace dud {
namespace {

using Rows = std::multiset<std::string>;

const char* const kIndexes[] = {"", "idxPrimaryKey", "IndexTafel", "IndexNaam"};

class TableCrashTest : public ::testing::Test {
 protected:
  TableCrashTest() {
    {
      TDUDDatabase database(nullptr, "DbCrashMaker");
      Prepare(database);
      database.CreateDatabase();
      database.SetConnected(true);
      TDUDTable table;
      OpenTable(database, table, false);
      table.FieldDefs().Add("Nr", db::ftAutoInc);
      table.FieldDefs().Add("Tafel", db::ftInteger);
      table.FieldDefs().Add("Naam", db::ftString, 20);
      table.IndexDefs().Add("idxPrimaryKey", "Nr", {.primary = true, .unique = true});
      table.IndexDefs().Add("IndexTafel", "Tafel");
      table.IndexDefs().Add("IndexNaam", "Naam", {.caseInsensitive = true});
      table.CreateTable();
      table.Open();
      for (int i = 0; i < 40; ++i) {
        table.Append();
        table.FieldByName("Tafel").SetAsInteger(i % 9);
        table.FieldByName("Naam").SetAsString("Gast " + std::to_string(i * 7 % 40));
        table.Post();
      }
    }
    base = testing::FileBytes(name);
  }

  void Prepare(TDUDDatabase& database) {
    database.SetDatabaseName(database.Name());
    database.SetDatabaseFileName(name);
    database.SetSilentMode(true);
  }
  void OpenTable(TDUDDatabase& database, TDUDTable& table, bool open = true) {
    table.SetDatabaseName(database.DatabaseName());
    table.SetTableName("Bon");
    if (open) table.Open();
  }
  void RestoreBase() {
    testing::WriteFileBytes(name, base);
    std::filesystem::remove(TDUDRollbackJournal::JournalName(name));
  }

  // One transaction: records added, index keys changed, records deleted, chosen by the seed.
  void Transact(unsigned seed) {
    std::mt19937 random(seed);
    TDUDDatabase database(nullptr, "DbCrashWriter");
    Prepare(database);
    database.SetConnected(true);
    TDUDTable table;
    OpenTable(database, table);
    table.SetIndexName("idxPrimaryKey");
    database.StartTransaction();
    for (int i = random() % 6; i > 0; --i) {
      table.Append();
      table.FieldByName("Tafel").SetAsInteger(static_cast<int32_t>(random() % 12));
      table.FieldByName("Naam").SetAsString("Nieuw " + std::to_string(random() % 100));
      table.Post();
    }
    for (int i = 1 + random() % 6; i > 0; --i) {
      if (!table.FindKey({db::Variant(static_cast<int32_t>(1 + random() % 40))})) continue;
      table.Edit();
      table.FieldByName("Tafel").SetAsInteger(static_cast<int32_t>(random() % 12));
      table.FieldByName("Naam").SetAsString("Anders " + std::to_string(random() % 100));
      table.Post();
    }
    for (int i = random() % 5; i > 0; --i)
      if (table.FindKey({db::Variant(static_cast<int32_t>(1 + random() % 40))})) table.Delete();
    database.Commit();
  }

  // The records as each index lists them; they must all agree.
  Rows ReadRows(const std::string& where) {
    TDUDDatabase database(nullptr, "DbCrashReader");
    Prepare(database);
    database.SetConnected(true);
    TDUDTable table;
    OpenTable(database, table);
    Rows stored;
    for (const char* index : kIndexes) {
      table.SetIndexName(index);
      Rows rows;
      for (table.First(); !table.Eof(); table.Next())
        rows.insert(table.FieldByName("Nr").AsString() + "|" + table.FieldByName("Tafel").AsString() + "|" +
                    table.FieldByName("Naam").AsString());
      if (*index == '\0')
        stored = rows;
      else
        EXPECT_EQ(rows, stored) << "index " << index << ", " << where;
    }
    EXPECT_EQ(table.RecordCount(), static_cast<int>(stored.size())) << where;
    return stored;
  }

  // Kills a process making the seed's transaction at its `change`-th file change; false once the
  // transaction got through without meeting it.
  bool Run(unsigned seed, int change, bool torn, const Rows& before, const Rows& after) {
    const std::string where = "seed " + std::to_string(seed) + ", change " + std::to_string(change) +
                              (torn ? ", torn" : ", clean");
    RestoreBase();
    const pid_t child = fork();
    if (child == 0) {
      testing::DieAtFileChange(change, torn);
      try {
        Transact(seed);
      } catch (...) {
        // A torn write's failure: the process dies here as it would have inside it. A clean
        // kill raises nothing.
        _exit(torn ? 0 : 4);
      }
      _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 4) << where;
    const Rows rows = ReadRows(where);
    EXPECT_TRUE(rows == before || rows == after) << where;
    return WEXITSTATUS(status) != 3;
  }

  testing::ScratchDirectory directory;
  const std::string name = directory.File("bon.dud");
  std::vector<uint8_t> base;
};

TEST_F(TableCrashTest, EveryIndexMatchesTheRecordsAfterAKillAtAnyChangeOfATransaction) {
  const char* seeds = std::getenv("ZAVRO_CRASH_SEEDS");
  const bool sweep = seeds != nullptr;
  const unsigned count = sweep ? static_cast<unsigned>(std::max(1, std::atoi(seeds))) : 1;
  RestoreBase();
  const Rows before = ReadRows("before");
  for (unsigned seed = 1; seed <= count && !HasFailure(); ++seed) {
    RestoreBase();
    Transact(seed);
    const Rows after = ReadRows("after, seed " + std::to_string(seed));
    for (const bool torn : {false, true}) {
      if (torn && !sweep) break;
      for (int change = 1; Run(seed, change, torn, before, after) && !HasFailure(); ++change) {
      }
    }
  }
}

}  // namespace
}  // namespace dud
