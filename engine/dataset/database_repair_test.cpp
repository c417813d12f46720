#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "engine/core/value_encoding.h"
#include "engine/dataset/database.h"
#include "engine/dataset/database_error.h"
#include "engine/dataset/database_prompts.h"
#include "engine/dataset/table_dataset.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/file_fault_support.h"
#include "platform/os/file.h"
#include "platform/db/field.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::FileBytes;
using testing::WriteFileBytes;

// Header bytes a test changes: the format version (a double) and the state (2 consistent, 1 a
// commit was writing).
constexpr size_t kVersionOffset = 18;
constexpr size_t kStateOffset = 42;

// Answers the questions as told and records what was shown.
class RecordingPrompts : public TDUDDatabasePrompts {
 public:
  bool Confirm(const std::string& question) override {
    log.push_back("confirm: " + question);
    return answer;
  }
  void ShowInformation(const std::string& text) override { log.push_back("information: " + text); }
  void ShowWarning(const std::string& text) override { log.push_back("warning: " + text); }
  void StartWait(const std::string& message) override { log.push_back("wait: " + message); }
  bool WaitProgress(int percent) override {
    percents.push_back(percent);
    return abortFrom < 0 || percent < abortFrom;
  }
  void FinishWait() override { log.push_back("wait finished"); }

  bool answer = true;
  int abortFrom = -1;
  std::vector<std::string> log;
  std::vector<int> percents;
};

const std::string kRepairQuestion = "confirm: Database file was not correctly closed last time. Do you want to repair it?";

// A database file "zavro.dud" with two tables (records, a memo, several indexes) that was not
// closed properly; `before` describes its contents as they were written.
class DatabaseRepairTest : public ::testing::Test {
 protected:
  DatabaseRepairTest() {
    SetDatabasePrompts(prompts);
    database.SetDatabaseName("zavro");
    database.SetDatabaseFileName(file);
    // Version 4.9: the tests patch the header's state and version, which a sealed header's
    // checksum would refuse.
    database.SetFileFormat(testing::kVersion49);
    database.CreateDatabase();
    database.SetConnected(true);
    CreateArticles();
    CreateOrders();
    before = Contents();
    database.SetConnected(false);
    SetHeaderByte(kStateOffset, 1);
    written = FileBytes(file);
  }
  ~DatabaseRepairTest() override { SetDatabasePrompts(nullptr); }

  void Prepare(TDUDTable& table, const std::string& tableName) {
    table.SetDatabaseName("zavro");
    table.SetTableName(tableName);
  }
  void CreateArticles() {
    TDUDTable table;
    Prepare(table, "Artikel");
    table.FieldDefs().Add("Nummer", db::ftAutoInc);
    table.FieldDefs().Add("Naam", db::ftString, 20, true);
    table.FieldDefs().Add("Prijs", db::ftCurrency);
    table.FieldDefs().Add("Nota", db::ftMemo);
    table.IndexDefs().Add("idxPrimaryKey", "Nummer", {.primary = true, .unique = true});
    table.IndexDefs().Add("IndexNaam", "Naam", {.caseInsensitive = true});
    table.IndexDefs().Add("IndexPrijs", "Prijs", {.descending = true});
    table.CreateTable();
    table.Open();
    for (const auto& [name, price] : {std::pair{"Koffie", 2.4}, {"thee", 2.2}, {"Bier", 3.1}, {"Cola", 2.6}}) {
      table.Append();
      table.FieldByName("Naam").SetAsString(name);
      table.FieldByName("Prijs").SetAsCurrency(price);
      table.FieldByName("Nota").SetAsString(std::string(300, name[0]));
      table.Post();
    }
  }
  void CreateOrders() {
    TDUDTable table;
    Prepare(table, "Orders");
    table.FieldDefs().Add("Ordernr", db::ftInteger, 0, true);
    table.FieldDefs().Add("Tafel", db::ftString, 10);
    table.FieldDefs().Add("Betaald", db::ftBoolean);
    table.IndexDefs().Add("idxPrimaryKey", "Ordernr", {.primary = true, .unique = true});
    table.IndexDefs().Add("IndexTafel", "Tafel;Betaald");
    table.CreateTable();
    table.Open();
    for (int order : {7, 3, 5}) {
      table.Append();
      table.FieldByName("Ordernr").SetAsInteger(order);
      table.FieldByName("Tafel").SetAsString("T" + std::to_string(order % 3));
      table.FieldByName("Betaald").SetAsBoolean(order == 3);
      table.Post();
    }
  }

  // Every table with its fields, its indexes, and its records in stored order and in the order of
  // each index.
  std::vector<std::string> Contents() {
    std::vector<std::string> names, contents;
    database.GetTableNames(names);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      TDUDTable table;
      Prepare(table, name);
      table.Open();
      table.UpdateIndexDefs();
      std::string text = name + ":";
      for (int i = 0; i < table.FieldDefs().Count(); ++i) {
        const db::TFieldDef& def = table.FieldDefs().Items(i);
        text += " " + def.Name() + "/" + std::to_string(static_cast<int>(def.DataType())) + "/" +
                std::to_string(def.Size()) + (def.Required() ? "/required" : "");
      }
      contents.push_back(text);
      std::vector<std::string> orders{""};
      for (int i = 0; i < table.IndexDefs().Count(); ++i) {
        const db::TIndexDef& def = table.IndexDefs().Items(i);
        const db::TIndexOptions o = def.Options();
        contents.push_back(" index " + def.Name() + "(" + def.Fields() + (o.primary ? " primary" : "") +
                           (o.unique ? " unique" : "") + (o.caseInsensitive ? " nocase" : "") +
                           (o.descending ? " desc" : "") + ")");
        orders.push_back(def.Name());
      }
      for (const std::string& index : orders) {
        table.SetIndexName(index);
        std::string rows = " by '" + index + "':";
        for (table.First(); !table.Eof(); table.Next())
          for (int i = 0; i < table.FieldCount(); ++i) rows += (i ? "|" : " ") + table.Fields(i).AsString();
        contents.push_back(rows);
      }
    }
    return contents;
  }
  std::set<std::string> FilesInDirectory() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
      names.insert(entry.path().filename().string());
    return names;
  }
  void SetHeaderByte(size_t offset, uint8_t value) {
    std::vector<uint8_t> bytes = FileBytes(file);
    bytes.at(offset) = value;
    WriteFileBytes(file, bytes);
  }
  bool NeedsRepair() const { return database.EngineSession()->NeedsRepair(); }

  testing::ScratchDirectory directory;
  const std::string file = directory.File("zavro.dud");
  const std::string copy = file + ".tmp";
  const std::string backup = file + ".bak";
  std::shared_ptr<RecordingPrompts> prompts = std::make_shared<RecordingPrompts>();
  TDUDDatabase database{nullptr, "DbRepair"};
  std::vector<std::string> before;
  std::vector<uint8_t> written;
};

TEST_F(DatabaseRepairTest, AnsweringYesRebuildsTheFileWithTheSameTablesRecordsAndIndexes) {
  database.SetConnected(true);
  EXPECT_EQ(prompts->log, (std::vector<std::string>{kRepairQuestion, "wait: Repairing Database...", "wait finished"}));
  ASSERT_TRUE(database.Connected());
  EXPECT_FALSE(NeedsRepair());
  // Each table reports within its own half; the end is reported once everything copied.
  EXPECT_EQ(prompts->percents, (std::vector<int>{12, 25, 37, 50, 66, 83, 100, 100}));
  EXPECT_EQ(Contents(), before);
  // The sequence of the auto-increment field goes on after the copied numbers.
  TDUDTable articles;
  Prepare(articles, "Artikel");
  articles.Open();
  articles.Append();
  articles.FieldByName("Naam").SetAsString("Water");
  articles.Post();
  EXPECT_EQ(articles.FieldByName("Nummer").AsInteger(), 5);
  articles.Close();
  database.SetConnected(false);
  EXPECT_EQ(FilesInDirectory(), (std::set<std::string>{"zavro.dud", "zavro.dud.bak"}));
  EXPECT_EQ(FileBytes(file).at(kStateOffset), 2);
  EXPECT_EQ(FileBytes(backup), written);
}

TEST_F(DatabaseRepairTest, AnsweringNoLeavesTheFileAsItIs) {
  for (const bool askedByEvent : {false, true}) {
    SCOPED_TRACE(askedByEvent);
    prompts->log.clear();
    prompts->answer = false;
    int asked = 0;
    database.OnNeedRepair = nullptr;
    if (askedByEvent)
      database.OnNeedRepair = [&](TDUDDatabase&, bool& repair) {
        ++asked;
        EXPECT_FALSE(repair);
      };
    database.SetConnected(true);
    EXPECT_TRUE(NeedsRepair());
    EXPECT_EQ(asked, askedByEvent ? 1 : 0);
    EXPECT_EQ(prompts->log, askedByEvent ? std::vector<std::string>{} : std::vector<std::string>{kRepairQuestion});
    database.SetConnected(false);
    EXPECT_EQ(FileBytes(file), written);
    EXPECT_EQ(FilesInDirectory(), std::set<std::string>{"zavro.dud"});
  }
  // A silent database asks nothing and repairs nothing.
  prompts->log.clear();
  database.SetSilentMode(true);
  database.SetConnected(true);
  database.SetConnected(false);
  EXPECT_TRUE(prompts->log.empty());
  EXPECT_EQ(FileBytes(file), written);
}

// A repair stopped by its progress handler, or by the user in the wait form, keeps the file and
// leaves no copy; the database opens all the same, still in need of repair.
TEST_F(DatabaseRepairTest, AStoppedRepairLeavesTheFileAndNoCopy) {
  for (const bool byEvent : {true, false}) {
    SCOPED_TRACE(byEvent);
    prompts->log.clear();
    prompts->percents.clear();
    std::vector<std::string> events;
    if (byEvent) {
      database.BeforeRepair = [&](TDUDDatabase&) { events.push_back("before"); };
      database.AfterRepair = [&](TDUDDatabase&) { events.push_back("after"); };
      database.OnRepairProgress = [&](TDUDDatabase&, int percent, bool& go) {
        events.push_back(std::to_string(percent));
        go = percent < 60;
      };
    } else {
      database.BeforeRepair = database.AfterRepair = nullptr;
      database.OnRepairProgress = nullptr;
      prompts->abortFrom = 60;
    }
    database.SetConnected(true);
    EXPECT_TRUE(database.Connected());
    EXPECT_TRUE(NeedsRepair());
    const std::vector<std::string> expectedEvents{"before", "12", "25", "37", "50", "66", "after"};
    const std::vector<std::string> expectedLog =
        byEvent ? std::vector<std::string>{kRepairQuestion, "warning: Terminated by User."}
                : std::vector<std::string>{kRepairQuestion, "wait: Repairing Database...", "wait finished",
                                           "warning: Terminated by User."};
    EXPECT_EQ(events, byEvent ? expectedEvents : std::vector<std::string>{});
    EXPECT_EQ(prompts->log, expectedLog);
    database.SetConnected(false);
    EXPECT_EQ(FileBytes(file), written);
    EXPECT_EQ(FilesInDirectory(), std::set<std::string>{"zavro.dud"});
  }
}

// The process dies while the copy is being written: the file is as it was, and the next opening
// removes the copy the dead repair left.
TEST_F(DatabaseRepairTest, ARepairThatDiesHalfWayLeavesTheFileAndItsCopyGoesAtTheNextOpening) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    database.OnNeedRepair = [](TDUDDatabase&, bool& repair) { repair = true; };
    database.OnRepairProgress = [](TDUDDatabase&, int percent, bool&) {
      if (percent > 60) _exit(0);
    };
    database.SetConnected(true);
    _exit(1);  // the repair should not have got this far
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(FileBytes(file), written);
  EXPECT_TRUE(FilesInDirectory().contains("zavro.dud.tmp"));

  prompts->answer = false;
  database.SetConnected(true);
  EXPECT_EQ(Contents(), before);
  database.SetConnected(false);
  EXPECT_EQ(FilesInDirectory(), std::set<std::string>{"zavro.dud"});
}

// A table whose records cannot be read fails the repair: the reason is shown, the file stays as
// it was and no copy is left.
TEST_F(DatabaseRepairTest, ATableThatCannotBeCopiedFailsTheRepair) {
  constexpr size_t kPagesOffset = 380, kPageSize = 4096, kPageTypeOffset = 8;
  constexpr uint16_t kRecordPage = 10, kEmptyPage = 1;
  std::vector<uint8_t> bytes = FileBytes(file);
  size_t recordPages = 0;
  for (size_t page = kPagesOffset; page + kPageSize <= bytes.size(); page += kPageSize) {
    if (LoadLE<uint16_t>(bytes.data() + page + kPageTypeOffset) != kRecordPage) continue;
    StoreLE<uint16_t>(bytes.data() + page + kPageTypeOffset, kEmptyPage);
    ++recordPages;
  }
  ASSERT_GT(recordPages, 0u);
  WriteFileBytes(file, bytes);
  database.SetConnected(true);
  ASSERT_EQ(prompts->log.size(), 4u);
  EXPECT_EQ(prompts->log[0], kRepairQuestion);
  EXPECT_TRUE(prompts->log[3].starts_with("warning: Invalid page type.")) << prompts->log[3];
  EXPECT_TRUE(NeedsRepair());
  database.SetConnected(false);
  EXPECT_EQ(FileBytes(file), bytes);
  EXPECT_EQ(FilesInDirectory(), std::set<std::string>{"zavro.dud"});
}

TEST_F(DatabaseRepairTest, AnOldFormatIsConvertedWithoutAsking) {
  std::vector<uint8_t> bytes = FileBytes(file);
  bytes[kStateOffset] = 2;
  StoreLE<double>(bytes.data() + kVersionOffset, 2.5);
  WriteFileBytes(file, bytes);
  prompts->answer = false;
  database.SetConnected(true);
  EXPECT_EQ(prompts->log,
            (std::vector<std::string>{
                "information: Database file you are opening is of old format. It will be converted to the current "
                "Vorkante Database format now. It is recommended to make a backup of the database before continuing.",
                "wait: Repairing Database...", "wait finished"}));
  EXPECT_FALSE(NeedsRepair());
  EXPECT_EQ(Contents(), before);
  database.SetConnected(false);
  // Rebuilt in the format new files get.
  EXPECT_EQ(LoadLE<double>(FileBytes(file).data() + kVersionOffset), file_layout::kSealedFormatVersion);
}

// A failure that is not a table's (here the copy cannot be created) ends the opening with 20238;
// the file is untouched and the database stays closed.
TEST_F(DatabaseRepairTest, AFailureOutsideTheTablesEndsTheOpeningWith20238) {
  std::filesystem::create_directory(copy);
  EXPECT_EQ(CodeOf([&] { database.SetConnected(true); }), 20238);
  EXPECT_FALSE(database.Connected());
  EXPECT_EQ(database.EngineSession(), nullptr);
  EXPECT_EQ(FileBytes(file), written);
  std::filesystem::remove(copy);
}

TEST_F(DatabaseRepairTest, RepairingDirectly) {
  database.SetConnected(true);  // answered: repaired
  std::string errors;
  try {
    database.RepairDatabase(errors);
    ADD_FAILURE() << "an open database was repaired";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "DbRepair: Cannot perform this operation on an open database");
  }
  database.SetConnected(false);
  prompts->log.clear();
  prompts->percents.clear();
  // A silent database without repair events shows no wait form.
  database.SetSilentMode(true);
  EXPECT_TRUE(database.RepairDatabase(errors));
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(prompts->log.empty());
  EXPECT_TRUE(prompts->percents.empty());
  EXPECT_FALSE(database.Exclusive());
  EXPECT_FALSE(database.Connected());
  database.SetConnected(true);
  EXPECT_EQ(Contents(), before);
}

// Each repair keeps the file it replaced under a backup name of its own, and says per table what
// the repaired file lacks: here the memo values whose BLOB pages cannot be read.
TEST_F(DatabaseRepairTest, ARepairKeepsTheOriginalAndReportsWhatEachTableLost) {
  database.SetSilentMode(true);
  std::string errors;
  TDUDRepairReport report;
  ASSERT_TRUE(database.RepairDatabase(errors, report)) << errors;
  EXPECT_EQ(report.BackupFileName, backup);
  EXPECT_EQ(FileBytes(backup), written);
  EXPECT_FALSE(report.LostAnything());
  ASSERT_EQ(report.Tables.size(), 2u);

  std::vector<uint8_t> bytes = FileBytes(file);
  constexpr size_t kPagesOffset = 380, kPageSize = 4096, kPageTypeOffset = 8;
  constexpr uint16_t kBlobPage = 11, kEmptyPage = 1;
  for (size_t page = kPagesOffset; page + kPageSize <= bytes.size(); page += kPageSize)
    if (LoadLE<uint16_t>(bytes.data() + page + kPageTypeOffset) == kBlobPage)
      StoreLE<uint16_t>(bytes.data() + page + kPageTypeOffset, kEmptyPage);
  WriteFileBytes(file, bytes);
  errors.clear();
  ASSERT_TRUE(database.RepairDatabase(errors, report)) << errors;
  EXPECT_EQ(report.BackupFileName, backup + ".1");
  EXPECT_EQ(FileBytes(backup + ".1"), bytes);
  EXPECT_EQ(FileBytes(backup), written);
  std::map<std::string, std::pair<int, int>> losses;
  for (const TDUDRepairTableReport& table : report.Tables)
    losses[table.TableName] = {table.RecordsDropped, table.FieldsEmptied};
  const std::map<std::string, std::pair<int, int>> expected{{"Artikel", {0, 4}}, {"Orders", {0, 0}}};
  EXPECT_EQ(losses, expected) << errors;
  EXPECT_TRUE(report.LostAnything());
}

// From before the copy is made until it has the file's name, no other opener gets the file: it
// would go on working in a file that loses its name.
TEST_F(DatabaseRepairTest, NobodyOpensTheFileWhileItIsBeingReplaced) {
  database.SetSilentMode(true);
  int probes = 0;
  bool opened = false;
  os::SetFileFaultHook([&](os::FileChange change, const std::string& name, uint64_t, size_t) {
    if (name.starts_with(copy) || change == os::FileChange::Rename || change == os::FileChange::Link) {
      ++probes;
      os::File probe;
      try {
        probe.Open(file, os::FileAccess::ReadWrite, os::FileShare::DenyNone);
        opened = true;
      } catch (const std::exception&) {
      }
    }
    return os::FileFault{};
  });
  std::string errors;
  const bool repaired = database.RepairDatabase(errors);
  os::SetFileFaultHook({});
  EXPECT_TRUE(repaired) << errors;
  EXPECT_GT(probes, 0);
  EXPECT_FALSE(opened);
}

// The N-th file operation of a repair fails, for every N until a repair gets through: the file is then exactly as it was, or
// repaired with the original kept as the backup; no copy is left, and the work goes on. A small
// table with an index keeps the number of operations down.
TEST(DatabaseRepairFaults, ARepairMeetingAFaultLeavesTheFileOrFinishesIt) {
  testing::ScratchDirectory directory(true);
  const std::string file = directory.File("kas.dud"), backup = file + ".bak";
  TDUDDatabase database(nullptr, "DbRepairFaults");
  database.SetDatabaseName("kas");
  database.SetDatabaseFileName(file);
  database.SetSilentMode(true);
  database.CreateDatabase();
  auto rows = [&] {
    TDUDTable table;
    table.SetDatabaseName("kas");
    table.SetTableName("Tafel");
    table.Open();
    table.SetIndexName("IndexNaam");
    std::string text;
    for (table.First(); !table.Eof(); table.Next())
      text += table.FieldByName("Nr").AsString() + "=" + table.FieldByName("Naam").AsString() + " ";
    return text;
  };
  {
    TDUDTable table;
    table.SetDatabaseName("kas");
    table.SetTableName("Tafel");
    table.FieldDefs().Add("Nr", db::ftInteger, 0, true);
    table.FieldDefs().Add("Naam", db::ftString, 10);
    table.IndexDefs().Add("idxPrimaryKey", "Nr", {.primary = true, .unique = true});
    table.IndexDefs().Add("IndexNaam", "Naam");
    table.CreateTable();
    table.Open();
    for (const auto& [nr, name] : {std::pair{1, "Terras"}, {2, "Bar"}, {3, "Zaal"}}) {
      table.Append();
      table.FieldByName("Nr").SetAsInteger(nr);
      table.FieldByName("Naam").SetAsString(name);
      table.Post();
    }
  }
  const std::string before = rows();
  database.SetConnected(false);
  const std::vector<uint8_t> written = FileBytes(file);
  const auto filesInDirectory = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
      names.insert(entry.path().filename().string());
    return names;
  };
  const std::string folder = std::filesystem::path(file).parent_path().string();
  testing::ForEachFault(
      [&](const testing::FileFaultKind& kind, int n, const std::string& where) {
        WriteFileBytes(file, written);
        std::filesystem::remove(backup);
        std::string errors;
        testing::NthFileOperationFails fault(folder, n, kind);
        try {
          database.RepairDatabase(errors);
        } catch (const std::exception& e) {
          errors += e.what();
        }
        fault.Stop();
        if (std::filesystem::exists(backup)) {
          EXPECT_EQ(FileBytes(backup), written) << where;
          EXPECT_EQ(filesInDirectory(), (std::set<std::string>{"kas.dud", "kas.dud.bak"})) << where;
        } else {
          EXPECT_EQ(FileBytes(file), written) << where << ": " << errors;
          EXPECT_EQ(filesInDirectory(), std::set<std::string>{"kas.dud"}) << where;
          EXPECT_TRUE(database.RepairDatabase(errors)) << where << ": " << errors;
        }
        database.SetConnected(true);
        EXPECT_EQ(rows(), before) << where;
        database.SetConnected(false);
        return fault.Hit();
      });
}

}  // namespace
}  // namespace dud
