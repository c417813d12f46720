// Every till step is stored whole or not at all, whichever file operation of it fails: for each
// step, the first, second, third ... file operation fails (a write torn half-way with a full disk,
// a size change with a full disk, anything else with an I/O error) until the step no longer meets
// a fault. After each failure the file, read as it is and as a restart would find it, holds the
// state before the step or the state after it, its indexes agree with its records, the screen
// shows what is stored, and the same step then works.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/dataset/database.h"
#include "engine/dataset/table_dataset.h"
#include "engine/testing/disk_test_support.h"
#include "platform/db/field.h"
#include "platform/os/file_faults.h"
#include "platform/ui/error_display.h"
#include "till/data/data_module.h"
#include "till/data/order_totals.h"
#include "till/data/schema.h"
#include "till/new_order.h"
#include "till/settlement.h"
#include "till/testing/sales_screen_support.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using testing::Tap;

// Money as stored: ten-thousandths.
int64_t TenThousandths(const db::TField& money) { return std::llround(money.AsCurrency() * 10000); }

// What a step of order entry or settlement can change about one order.
struct TOrderState {
  // Article, quantity and line total of each line, in line-number order.
  using Line = std::tuple<std::string, double, int64_t>;
  bool exists = false;
  bool paid = false;
  int64_t total = 0;  // TOTAALINCL
  std::vector<Line> lines;
  std::vector<Line> history;
  int settlements = 0;
  int payments = 0;
  bool operator==(const TOrderState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TOrderState& state) {
  const auto print = [&out](const char* name, const std::vector<TOrderState::Line>& lines) {
    out << ' ' << name << ':';
    for (const auto& [article, quantity, total] : lines) out << ' ' << article << " x" << quantity << '=' << total;
  };
  out << (!state.exists ? "none" : state.paid ? "paid" : "open") << " total " << state.total;
  print("lines", state.lines);
  print("history", state.history);
  return out << " settlements " << state.settlements << " payments " << state.payments;
}

// The only article the steps use: "Koffie", 2.80 with the VAT in the price.
constexpr int64_t kKoffie = 28000;

// A state whose money figures follow its lines: each line total is the quantity times the price,
// and the order's total, while it is open, their sum (to the rounding of its VAT parts).
bool Consistent(const TOrderState& state) {
  int64_t sum = 0;
  for (const auto& [article, quantity, total] : state.lines) {
    if (total != std::llround(quantity * kKoffie)) return false;
    sum += total;
  }
  return state.paid || std::abs(state.total - sum) <= 1;
}

// The state with its line totals and order total worked out from the quantities.
TOrderState WithTotals(TOrderState state) {
  state.total = 0;
  for (auto& [article, quantity, total] : state.lines) state.total += total = std::llround(quantity * kKoffie);
  return state;
}

// Reads one order's state through the database component of that name.
class StateReader {
 public:
  explicit StateReader(const std::string& databaseName) : databaseName_(databaseName) {}

  TOrderState Read(int order) {
    TOrderState state;
    dud::TDUDTable& orders = Open("ORDERS");
    if (orders.Locate("NUMMER", {db::Variant(order)}, {})) {
      state.exists = true;
      state.paid = orders.FieldByName("BETAALD").AsBoolean();
      state.total = TenThousandths(orders.FieldByName("TOTAALINCL"));
    }
    state.lines = Lines("Orderlyn", order);
    state.history = Lines("HISTORIEK", order);
    state.settlements = Count("AFREKENINGEN", "ORDERNR", order);
    state.payments = Count("BETALINGEN", "ORDERNR", order);
    return state;
  }

  // The first table of the till whose records read differently through one of its indexes than
  // in their physical order; empty when every index agrees.
  std::string IndexDisagreement() {
    for (const TTableSchema& schema : AllTillTables()) {
      const std::vector<std::string> records = SortedRecords(schema.tableName, "");
      for (const TIndexSchema& index : schema.indexes)
        if (SortedRecords(schema.tableName, index.name) != records) return schema.tableName + " " + index.name;
    }
    return {};
  }

 private:
  dud::TDUDTable& Open(const std::string& tableName, const std::string& indexName = "") {
    dud::TDUDTable& table = *tables_.emplace_back(std::make_unique<dud::TDUDTable>());
    table.SetDatabaseName(databaseName_);
    table.SetTableName(tableName);
    table.SetIndexName(indexName);
    table.Open();
    return table;
  }

  std::vector<TOrderState::Line> Lines(const std::string& tableName, int order) {
    std::vector<TOrderState::Line> lines;
    dud::TDUDTable& table = Open(tableName);
    std::vector<std::pair<int, TOrderState::Line>> numbered;
    for (table.First(); !table.Eof(); table.Next())
      if (table.FieldByName("Ordernr").AsInteger() == order)
        numbered.push_back({table.FieldByName("LIJNNUMMER").AsInteger(),
                            {table.FieldByName("ARTIKEL").AsString(), table.FieldByName("AANTAL").AsFloat(),
                             TenThousandths(table.FieldByName("LYNTOTAAL"))}});
    std::sort(numbered.begin(), numbered.end());
    for (auto& [number, line] : numbered) lines.push_back(line);
    return lines;
  }

  int Count(const std::string& tableName, const char* orderField, int order) {
    dud::TDUDTable& table = Open(tableName);
    int count = 0;
    for (table.First(); !table.Eof(); table.Next()) count += table.FieldByName(orderField).AsInteger() == order;
    return count;
  }

  std::vector<std::string> SortedRecords(const std::string& tableName, const std::string& indexName) {
    dud::TDUDTable& table = Open(tableName, indexName);
    std::vector<std::string> records;
    for (table.First(); !table.Eof(); table.Next()) {
      std::string& record = records.emplace_back();
      for (int i = 0; i < table.FieldCount(); ++i) record += table.Fields(i).AsString() + '\x1f';
    }
    std::sort(records.begin(), records.end());
    return records;
  }

  std::string databaseName_;
  std::vector<std::unique_ptr<dud::TDUDTable>> tables_;
};

// The file as a restart right now would find it: a copy of it and its journal, opened afresh (a
// live journal is rolled back on opening).
class RestartedCopy {
 public:
  explicit RestartedCopy(const std::string& databaseFile) {
    const std::string copy = directory_.File("zavro.dud");
    std::filesystem::copy_file(databaseFile, copy);
    if (std::filesystem::exists(databaseFile + "-journal"))
      std::filesystem::copy_file(databaseFile + "-journal", copy + "-journal");
    database_.SetDatabaseName("herstart");
    database_.SetDatabaseFileName(copy);
    database_.SetConnected(true);
  }
  StateReader& Reader() { return reader_; }

 private:
  dud::testing::ScratchDirectory directory_;
  dud::TDUDDatabase database_{nullptr, "Herstart"};
  StateReader reader_{"herstart"};
};

// Fails the `failing`-th file operation from now on; counts them all.
class FaultAt {
 public:
  explicit FaultAt(int failing) : failing_(failing) {
    os::SetFileFaultHook([this](os::FileChange change, const std::string&, uint64_t, size_t count) {
      if (++operations != failing_) return os::FileFault{};
      if (change == os::FileChange::Write) return os::FileFault{ENOSPC, count / 2};
      return os::FileFault{change == os::FileChange::SetSize ? ENOSPC : EIO, 0};
    });
  }
  ~FaultAt() { os::SetFileFaultHook({}); }
  FaultAt(const FaultAt&) = delete;
  FaultAt& operator=(const FaultAt&) = delete;

  bool Met() const { return operations >= failing_; }
  int operations = 0;

 private:
  int failing_;
};

// Puts the test's files in memory where the machine offers it: the steps commit hundreds of times
// and every commit syncs, which on a disk costs far more than the test itself. The seam sees the
// syncs all the same.
class FilesInMemory {
 protected:
  FilesInMemory() {
    if (const char* old = getenv("TMPDIR")) oldTemporary_ = old;
    if (std::filesystem::is_directory(kMemory)) setenv("TMPDIR", kMemory, 1);
  }
  ~FilesInMemory() {
    if (oldTemporary_)
      setenv("TMPDIR", oldTemporary_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  static constexpr const char* kMemory = "/dev/shm";
  std::optional<std::string> oldTemporary_;
};

// Base classes are made in their order: the till's directory is made in memory.
class StepFaults : private FilesInMemory, public testing::OpenedOrder {
 protected:
  // One step of the till and the state it leads to from a given one.
  struct Step {
    const char* name;
    std::function<void()> setUp;  // runs before each attempt, without faults
    std::function<void(int attempt)> run;
    std::function<TOrderState(TOrderState before, int attempt)> after;
  };

  void TapKoffie() { Tap(*FrmMain->DBCtrlGrid1, 0); }
  void EnterQuantity(int quantity) {
    Tap(FrmMain->BtnWijzigen);
    QTest::keyClick(FrmMain, Qt::Key_F1);
    QTest::keyClicks(FrmMain->EdDoel, QString::number(quantity));
    QTest::keyClick(FrmMain, Qt::Key_F9);
  }
  TOrderState Read() { return StateReader("zavro").Read(order); }
  // What the sales screen's datasets show of the order, when it is the current one.
  TOrderState Shown() {
    TOrderState state;
    state.exists = !Dm->TOrders.IsEmpty() && Dm->TOrders.FieldByName("NUMMER").AsInteger() == order;
    if (!state.exists) return state;  // another order is shown
    state.paid = Dm->TOrders.FieldByName("BETAALD").AsBoolean();
    state.total = TenThousandths(Dm->TOrders.FieldByName("TOTAALINCL"));
    dud::TDUDTable& lines = Dm->TOrderlyn;
    for (lines.First(); !lines.Eof(); lines.Next())
      state.lines.emplace_back(lines.FieldByName("ARTIKEL").AsString(), lines.FieldByName("AANTAL").AsFloat(),
                               TenThousandths(lines.FieldByName("LYNTOTAAL")));
    std::sort(state.lines.begin(), state.lines.end());
    return state;
  }
  // The part of a state the sales screen shows.
  static TOrderState ScreenPart(TOrderState state) {
    std::sort(state.lines.begin(), state.lines.end());
    state.history.clear();
    state.settlements = state.payments = 0;
    return state;
  }

  static int Failures() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }

  void RunWithFaults(const Step& step) {
    SCOPED_TRACE(step.name);
    const int failuresBefore = Failures();
    bool faultMet = true;
    for (int failing = 1; faultMet; ++failing) {
      SCOPED_TRACE("failing file operation " + std::to_string(failing));
      step.setUp();
      const TOrderState before = Read();
      ASSERT_TRUE(Consistent(before)) << before;
      const size_t errorsBefore = till.errors.size();
      {
        FaultAt fault(failing);
        step.run(failing);
        faultMet = fault.Met();
      }
      const TOrderState after = step.after(before, failing);
      const TOrderState stored = Read();
      EXPECT_TRUE(stored == before || stored == after) << "stored " << stored << "\nbefore " << before
                                                       << "\nafter " << after;
      EXPECT_TRUE(Consistent(stored)) << stored;
      if (!faultMet || till.errors.size() == errorsBefore) {
        EXPECT_EQ(stored, after) << "no failure was shown";
      }
      {
        RestartedCopy restarted(Dm->DUDDatabase1.DatabaseFileName());
        const TOrderState onRestart = restarted.Reader().Read(order);
        EXPECT_TRUE(onRestart == before || onRestart == after) << "on restart " << onRestart;
        EXPECT_EQ(restarted.Reader().IndexDisagreement(), "");
      }
      EXPECT_EQ(Dm->TOrders.State(), db::dsBrowse);
      EXPECT_EQ(Dm->TOrderlyn.State(), db::dsBrowse);
      EXPECT_FALSE(Dm->DUDDatabase1.InTransaction());
      EXPECT_EQ(Shown(), ScreenPart(stored));
      if (stored.paid) continue;
      // The session goes on: the same step, without a fault, works from what is stored.
      const size_t errorsAfter = till.errors.size();
      step.run(failing);
      EXPECT_EQ(till.errors.size(), errorsAfter) << (till.errors.empty() ? "" : till.errors.back());
      EXPECT_EQ(Read(), step.after(stored, failing));
      if (Failures() != failuresBefore) return;  // the first attempt that fails says it all
    }
  }
};

TEST_F(StepFaults, EveryStepIsStoredWholeOrNotAtAll) {
  const auto tapped = [](TOrderState state, int) {
    auto line = std::find_if(state.lines.begin(), state.lines.end(),
                             [](const TOrderState::Line& l) { return std::get<0>(l) == "Koffie"; });
    if (line == state.lines.end())
      state.lines.emplace_back("Koffie", 1, 0);
    else
      ++std::get<1>(*line);
    return WithTotals(state);
  };
  const auto withALine = [this] {
    if (Dm->TOrderlyn.IsEmpty()) TapKoffie();
  };
  // 2 to 9, never the quantity the attempt before left.
  const auto quantity = [](int attempt) { return 2 + attempt % 8; };
  const Step steps[] = {
      {"an article tap adding a line",
       [this] {
         while (!Dm->TOrderlyn.IsEmpty()) Dm->TOrderlyn.Delete();
         UpdateTotals(*Dm);
       },
       [this](int) { TapKoffie(); }, tapped},
      {"an article tap counting a line up", withALine, [this](int) { TapKoffie(); }, tapped},
      {"a quantity typed on the keypad", withALine, [&](int attempt) { EnterQuantity(quantity(attempt)); },
       [&](TOrderState state, int attempt) {
         std::get<1>(state.lines.at(0)) = quantity(attempt);
         return WithTotals(state);
       }},
      {"a new order",
       [this] {
         Dm->TOrders.Last();
         order = Dm->TOrders.FieldByName("NUMMER").AsInteger() + 1;
       },
       [](int) { ui::RunGuarded([] { CreateOrder(*Dm, "Terras 4", 2); }); },
       [](TOrderState state, int) {
         state.exists = true;
         return state;
       }},
      {"a settlement paid by card",
       [this] {
         order = testing::AddOrder("Terras 3", 2);
         TapKoffie();
       },
       [](int) {
         ui::RunGuarded([] {
           SettleCurrentOrder(*Dm, [](const std::string&) { return true; },
                              [](int64_t due) { return std::vector<TPayment>{{0, "Kaart", due, due, 0}}; });
         });
       },
       [](TOrderState state, int) {
         state.paid = true;
         state.history = std::move(state.lines);
         state.lines.clear();
         state.settlements = state.payments = 1;
         return state;
       }},
  };
  for (const Step& step : steps) RunWithFaults(step);
}

// A single table operation outside a step's transaction: a table of the restaurant deleted on the
// settings screen (its navigator and grid delete the current record). The file, the engine and the
// screen must agree on whether it is gone.
TEST_F(StepFaults, ADeletedTableIsGoneEverywhereOrNowhere) {
  const auto stored = [](const std::string& databaseName, const std::string& table) {
    dud::TDUDTable tables;
    tables.SetDatabaseName(databaseName);
    tables.SetTableName("TAFELS");
    tables.Open();
    return tables.Locate("NAAM", {db::Variant(table)}, {});
  };
  bool faultMet = true;
  for (int failing = 1; faultMet; ++failing) {
    SCOPED_TRACE("failing file operation " + std::to_string(failing));
    const std::string table = "Extra " + std::to_string(failing);
    Dm->TTafels.Append();
    Dm->TTafels.FieldByName("NAAM").SetAsString(table);
    Dm->TTafels.Post();
    const size_t errorsBefore = till.errors.size();
    {
      FaultAt fault(failing);
      ui::RunGuarded([] { Dm->TTafels.Delete(); });
      faultMet = fault.Met();
    }
    const bool kept = stored("zavro", table);
    if (till.errors.size() == errorsBefore) {
      EXPECT_FALSE(kept) << "no failure was shown";
    }
    RestartedCopy restarted(Dm->DUDDatabase1.DatabaseFileName());
    EXPECT_EQ(stored("herstart", table), kept);
    EXPECT_EQ(Dm->TTafels.Locate("NAAM", {db::Variant(table)}, {}), kept);
    if (!kept) continue;
    ui::RunGuarded([] { Dm->TTafels.Delete(); });
    EXPECT_FALSE(stored("zavro", table));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace till
