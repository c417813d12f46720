// Every change is all or nothing, whatever file operation fails. For every N the N-th open, read,
// write, size change, sync or rename of a change fails (an I/O error, a full disk, a write torn
// half-way), until the change gets through without meeting a fault. After each failure the
// database holds exactly what it held before the change or exactly what the change makes of it,
// every index of every table holds exactly its table's records, and the session goes on: without
// the fault the same change succeeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <unistd.h>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/dataset/local_session.h"
#include "engine/storage/pages/page_manager.h"
#include "engine/storage/tables/database_data.h"
#include "engine/dataset/database.h"
#include "engine/dataset/table_dataset.h"
#include "engine/sql/sql_processor.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/error_capture.h"
#include "platform/db/field.h"
#include "platform/os/file_faults.h"
#include "platform/os/temporary_files.h"

namespace dud {
namespace {

constexpr const char* kDatabase = "zavro";

// Per table (by upper-case name): its fields, its indexes and its rows, sorted.
using DatabaseState = std::map<std::string, std::string>;

std::unique_ptr<TDUDTable> TableOf(TDUDDatabase& database, const std::string& name) {
  auto table = std::make_unique<TDUDTable>();
  table->SetDatabaseName(database.DatabaseName());
  table->SetTableName(name);
  return table;
}

// The rows of an open table walked in the order of the index (the records themselves for none),
// each as its fields' texts, sorted.
std::vector<std::string> SortedRows(TDUDTable& table, const std::string& index) {
  table.SetIndexName(index);
  std::vector<std::string> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::string row;
    for (int i = 0; i < table.FieldCount(); ++i)
      row += (i ? "|" : "") + (table.Fields(i).IsNull() ? std::string("NULL") : table.Fields(i).AsString());
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// What the database holds. An index that does not hold exactly its table's records is named in
// `indexProblems`.
DatabaseState StateOf(TDUDDatabase& database, std::string& indexProblems) {
  DatabaseState state;
  std::vector<std::string> names;
  database.GetTableNames(names);
  for (const std::string& name : names) {
    const auto table = TableOf(database, name);
    table->Open();
    std::string text;
    for (int i = 0; i < table->FieldCount(); ++i) {
      const db::TField& field = table->Fields(i);
      text += field.FieldName() + ":" + std::to_string(static_cast<int>(field.DataType())) + ":" +
              std::to_string(field.Size()) + " ";
    }
    table->UpdateIndexDefs();
    const std::vector<std::string> rows = SortedRows(*table, "");
    for (int i = 0; i < table->IndexDefs().Count(); ++i) {
      const db::TIndexDef& index = table->IndexDefs().Items(i);
      text += "\nindex " + index.Name() + " (" + index.Fields() + ")";
      if (SortedRows(*table, index.Name()) != rows) indexProblems += name + "." + index.Name() + " ";
    }
    for (const std::string& row : rows) text += "\n" + row;
    table->Close();
    state[AsciiUpperCase(name)] = text;
  }
  return state;
}

void RunSql(TDUDDatabase& database, const std::string& text) {
  TDUDSQLProcessor processor({"", database.DatabaseName(), false}, false);
  processor.SetSQL(text);
  processor.ExecuteNoResult();
}

// A table operation that reports failure through its result and its error text.
void Succeeds(bool succeeded, const std::string& errors) {
  if (!succeeded) throw std::runtime_error(errors);
}

void AddLine(TDUDTable& table, const std::string& article, double price) {
  table.Append();
  table.FieldByName("Artikel").SetAsString(article);
  table.FieldByName("Prijs").SetAsFloat(price);
  table.FieldByName("Nota").SetAsString("nota bij " + article);
  table.Post();
}

// The fault of the N-th file operation: writes fail half-written or for want of room by turns,
// everything else fails with an I/O error.
os::FileFault FaultFor(int n, os::FileChange change, size_t count) {
  if (change != os::FileChange::Write) return {EIO, 0};
  return n % 2 == 0 ? os::FileFault{ENOSPC, 0} : os::FileFault{EIO, count / 2};
}

struct Change {
  const char* name;
  std::function<void(TDUDDatabase&)> run;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class ChangeFaults : public ::testing::Test {
 protected:
  // Lijn (order lines with a BLOB and three indexes), Kopie (a copy target) and Bron (an import
  // source), saved so that every attempt starts from the same file.
  void SetUp() override {
    TDUDDatabase database(nullptr, "DbFaultsSetUp");
    database.SetDatabaseName(kDatabase);
    database.SetDatabaseFileName(File());
    database.CreateDatabase();
    database.SetConnected(true);
    RunSql(database,
           "create table Lijn (Nummer autoinc, Artikel varchar(20) not null, Prijs float, Nota memo, "
           "primary key (Nummer))");
    RunSql(database, "create index IndexArtikel on Lijn (Artikel)");
    RunSql(database, "create index IndexPrijs on Lijn (Prijs desc)");
    RunSql(database, "create table Kopie (Artikel varchar(20))");
    RunSql(database, "insert into Kopie values ('oud')");
    RunSql(database, "create table Bron (Artikel varchar(20), Prijs float)");
    RunSql(database, "insert into Bron values ('thee', 2.2), ('soep', 5.5)");
    const auto lines = TableOf(database, "Lijn");
    lines->Open();
    for (const char* article : {"koffie", "wijn", "water"})
      AddLine(*lines, article, static_cast<double>(std::string(article).size()));
    lines->Close();
    database.SetConnected(false);
    saved_ = ReadFile(File());
  }
  void TearDown() override { os::SetFileFaultHook({}); }

  std::string File() const { return directory_.File("zavro.dud"); }

  static std::vector<char> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }

  // Puts the saved database back, alone in its directory (no journal of an earlier attempt).
  void Restore() {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(File()).parent_path()))
      std::filesystem::remove_all(entry.path());
    std::ofstream out(File(), std::ios::binary);
    out.write(saved_.data(), static_cast<std::streamsize>(saved_.size()));
  }

  std::unique_ptr<TDUDDatabase> Connect() {
    auto database = std::make_unique<TDUDDatabase>(nullptr, "DbFaults");
    database->SetDatabaseName(kDatabase);
    database->SetDatabaseFileName(File());
    database->SetConnected(true);
    return database;
  }

  DatabaseState CheckedState(TDUDDatabase& database, const std::string& context) {
    std::string problems;
    DatabaseState state = StateOf(database, problems);
    EXPECT_EQ(problems, "") << context;
    return state;
  }

  // Runs the change from the saved database with the N-th file operation failing, for every N
  // until it succeeds without meeting a fault.
  void CheckAllOrNothing(const Change& change) {
    Restore();
    DatabaseState before, after;
    {
      const auto database = Connect();
      before = CheckedState(*database, change.name);
      change.run(*database);
      after = CheckedState(*database, change.name);
    }
    ASSERT_NE(before, after) << change.name;
    for (int n = 1;; ++n) {
      const std::string context = std::string(change.name) + ", file operation " + std::to_string(n);
      Restore();
      const auto database = Connect();
      int count = 0;
      bool hit = false;
      os::SetFileFaultHook([&](os::FileChange kind, const std::string&, uint64_t, size_t bytes) {
        if (++count != n) return os::FileFault{};
        hit = true;
        return FaultFor(n, kind, bytes);
      });
      std::string failure;
      try {
        change.run(*database);
      } catch (const std::exception& e) {
        failure = e.what();
      }
      os::SetFileFaultHook({});
      if (!hit) {
        EXPECT_EQ(failure, "") << context;
        return;
      }
      if (database->InTransaction()) database->Rollback();
      const DatabaseState now = CheckedState(*database, context);
      if (failure.empty()) {
        EXPECT_EQ(now, after) << context << ": the change went through, and must be whole";
        continue;
      }
      if (now != after) {
        EXPECT_EQ(now, before) << context << " (" << failure << "): neither as before nor as after";
      }
      if (now != before) continue;
      EXPECT_EQ(testing::ErrorOf([&] { change.run(*database); }), "") << context << ": the session goes on";
      EXPECT_EQ(CheckedState(*database, context), after) << context;
    }
  }

  // Every attempt commits several times: the files are kept in memory where the machine can.
  testing::ScratchDirectory directory_{true};
  std::vector<char> saved_;
};

// A record change that fails inside a transaction leaves the transaction as it was: what the
// transaction changed before and after it is committed, nothing of it. With a cache of one page
// the changes read pages from the file (and spill their own to a scratch file), and those
// operations fail half-way through a change. When a change cannot be taken back, the transaction
// says so and can only be rolled back.
//
// A dataset re-reads its records after a post or a delete: a failure there raises too, although
// the change itself is in. Such a change counts as made (the dataset has left the edit, or the
// deleted record is gone).
TEST_F(ChangeFaults, AFailedChangeInsideATransactionLeavesTheTransactionAsItWas) {
  struct Step {
    std::function<void(TDUDTable&)> prepare;
    std::function<void(TDUDTable&)> change;  // meets the fault
  };
  const auto post = [](TDUDTable& lines) { lines.Post(); };
  const auto insert = [](const char* article, double price) {
    return [=](TDUDTable& lines) {
      lines.Append();
      lines.FieldByName("Artikel").SetAsString(article);
      lines.FieldByName("Prijs").SetAsFloat(price);
      lines.FieldByName("Nota").SetAsString(std::string("nota bij ") + article);
    };
  };
  const std::vector<Step> steps = {
      {insert("bier", 3), post},
      {insert("cola", 2.5), post},
      {[](TDUDTable& lines) {
         lines.First();
         lines.Edit();
         lines.FieldByName("Artikel").SetAsString("zoete koffie");
         lines.FieldByName("Prijs").SetAsFloat(8);
       },
       post},
      {[](TDUDTable& lines) { lines.Last(); }, [](TDUDTable& lines) { lines.Delete(); }},
      {insert("thee", 2), post},
  };
  const std::set<size_t> meetingFaults = {1, 2, 3};

  // Commits the steps marked in `run` in one transaction; with `n` the n-th file operation of the
  // changes that meet faults fails, and `run` is left telling which changes were made.
  const auto transaction = [&](TDUDDatabase& database, std::vector<bool>& run, int n, bool& hit,
                                bool& rollbackOnly) {
    database.EngineSession()->Database()->DatabasePages()->SetCacheCapacity(1);
    database.StartTransaction();
    const auto lines = TableOf(database, "Lijn");
    lines->Open();
    int count = 0;
    for (size_t step = 0; step < steps.size(); ++step) {
      if (!run[step]) continue;
      steps[step].prepare(*lines);
      const bool deletes = lines->State() == db::dsBrowse;
      const db::TBookmark position = deletes ? lines->GetBookmark() : db::TBookmark();
      if (n > 0 && meetingFaults.count(step) > 0)
        os::SetFileFaultHook([&](os::FileChange kind, const std::string&, uint64_t, size_t bytes) {
          if (++count != n) return os::FileFault{};
          hit = true;
          return FaultFor(n, kind, bytes);
        });
      try {
        steps[step].change(*lines);
      } catch (const std::exception& e) {
        os::SetFileFaultHook({});
        const auto* engineError = dynamic_cast<const EDUDException*>(&e);
        rollbackOnly = rollbackOnly || (engineError != nullptr && engineError->NativeError() == 31046);
        run[step] = deletes ? !lines->BookmarkValid(position) : lines->State() == db::dsBrowse;
        lines->Cancel();
      }
      os::SetFileFaultHook({});
    }
    lines->Close();
  };

  for (int n = 1;; ++n) {
    const std::string context = "file operation " + std::to_string(n) + " failing";
    std::vector<bool> made(steps.size(), true);
    bool hit = false, rollbackOnly = false;
    Restore();
    DatabaseState state;
    {
      const auto database = Connect();
      transaction(*database, made, n, hit, rollbackOnly);
      if (rollbackOnly) {
        EXPECT_EQ(testing::CodeOf([&] { database->Commit(); }), 31047) << context;
        database->Rollback();
      } else {
        database->Commit();
      }
      state = CheckedState(*database, context);
    }
    if (!hit) break;
    // The same transaction made of the changes that were made.
    Restore();
    const auto database = Connect();
    bool unused = false;
    if (!rollbackOnly) {
      transaction(*database, made, 0, unused, unused);
      database->Commit();
    }
    EXPECT_EQ(state, CheckedState(*database, context)) << context;
  }
}

const Change kChanges[] = {
    {"CommitOfSeveralChanges",
     [](TDUDDatabase& database) {
       database.StartTransaction();
       const auto lines = TableOf(database, "Lijn");
       lines->Open();
       AddLine(*lines, "bier", 3);
       AddLine(*lines, "cola", 2.5);
       lines->First();
       lines->Edit();
       lines->FieldByName("Prijs").SetAsFloat(9);
       lines->Post();
       lines->Last();
       lines->Delete();
       lines->Close();
       database.Commit();
     }},
    // Each table operation builds the table aside and puts it in place of the old one.
    {"AlterTable", [](TDUDDatabase& database) { RunSql(database, "alter table Lijn add (Tafel integer)"); }},
    {"RestructureTable",
     [](TDUDDatabase& database) {
       const auto lines = TableOf(database, "Lijn");
       lines->InitFieldDefs();
       lines->AdvFieldDefs().DeleteByName("Nota");
       std::string errors;
       Succeeds(lines->RestructureTable(errors), errors);
     }},
    {"ImportTable",
     [](TDUDDatabase& database) {
       const auto source = TableOf(database, "Bron");
       std::string errors;
       Succeeds(TableOf(database, "Lijn")->ImportTable(*source, errors), errors);
     }},
    {"CopyTableOverAnExistingTable",
     [](TDUDDatabase& database) {
       TDUDCopyTableOptions options;
       options.Overwrite = true;
       std::string errors;
       Succeeds(TableOf(database, "Lijn")->CopyTable("Kopie", options, errors), errors);
     }},
    {"CreateTableOverAnExistingTable",
     [](TDUDDatabase& database) {
       const auto kopie = TableOf(database, "Kopie");
       kopie->FieldDefs().Add("Naam", db::ftString, 12);
       kopie->FieldDefs().Add("Aantal", db::ftInteger);
       kopie->CreateTable();
     }},
    {"InsertOfThreeRows",
     [](TDUDDatabase& database) {
       RunSql(database, "insert into Lijn (Artikel, Prijs) values ('bier', 3), ('cola', 2.5), ('thee', 2)");
     }},
    // Outside a transaction a failed UPDATE is tried again after a pause; inside one it is not.
    {"UpdateInATransaction",
     [](TDUDDatabase& database) {
       database.StartTransaction();
       RunSql(database, "update Lijn set Prijs = Prijs * 2, Artikel = UPPER(Artikel) where Prijs > 4");
       database.Commit();
     }},
    {"Delete", [](TDUDDatabase& database) { RunSql(database, "delete from Lijn where Prijs < 5"); }},
};

class EveryChange : public ChangeFaults, public ::testing::WithParamInterface<Change> {};

TEST_P(EveryChange, IsAllOrNothing) { CheckAllOrNothing(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Changes, EveryChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });

}  // namespace
}  // namespace dud
