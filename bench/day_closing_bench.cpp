// The day closing of a busy café's year: an X report over 1 000 000 settled lines (250 000
// settled orders of four lines, spread over 365 days, every VAT code and main group of the demo
// café). Goal: under one second. The report is SQL through the query dataset (GROUP BY over the
// settlements and their lines); there is no SQLite side, since the work is the till's own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/scratch_file.h"
#include "platform/db/field.h"
#include "till/data/data_module.h"
#include "till/data/day_closing.h"
#include "till/data/own_tables.h"
#include "till/data/till_database.h"

namespace {

constexpr int kOrders = 250000;
constexpr int kLinesPerOrder = 4;
constexpr double kFirstDay = 46000;
const char* const kVatCodes[] = {"21", "12", "06", "00"};
const char* const kWaiters[] = {"Jan", "Els", "Pieter", "Sofie"};

// The demo café's database with a year of settled orders; made once for every run.
class SettledYear {
 public:
  SettledYear() : file_("zavro.dud") {
    till::CreateTillDatabase(file_.Path());
    till::FillDemoData(file_.Path());
    dm_ = std::make_unique<till::TDm>(ProgramPath(), [] { throw; });
    dm_->THistoriek.Open();
    const std::unique_ptr<dud::TDUDTable> settlements = till::OpenOwnTable(*dm_, "TAfrekeningen");
    // Commits of 10 000 orders keep the transactions' changed pages within the cache.
    for (int order = 1; order <= kOrders; ++order) {
      if (order % 10000 == 1) dm_->DUDDatabase1.StartTransaction();
      for (int line = 1; line <= kLinesPerOrder; ++line) {
        dm_->THistoriek.Append();
        dm_->THistoriek.FieldByName("Ordernr").SetAsInteger(order);
        dm_->THistoriek.FieldByName("LIJNNUMMER").SetAsInteger(line);
        dm_->THistoriek.FieldByName("GROEP").SetAsInteger(1 + (order + line) % 6);
        dm_->THistoriek.FieldByName("BTW").SetAsString(kVatCodes[(order * line) % 4]);
        dm_->THistoriek.FieldByName("NETTO").SetAsCurrency(2.5 + line);
        dm_->THistoriek.FieldByName("AANTAL").SetAsFloat(line);
        dm_->THistoriek.FieldByName("LYNTOTAAL").SetAsCurrency((2.5 + line) * line);
        dm_->THistoriek.Post();
      }
      settlements->Append();
      settlements->FieldByName("ORDERNR").SetAsInteger(order);
      settlements->FieldByName("TIJDSTIP").SetAsDateTime(kFirstDay + 365.0 * order / kOrders);
      settlements->FieldByName("VERKOPER").SetAsString(kWaiters[order % 4]);
      settlements->FieldByName("TOTAALINCL").SetAsCurrency(42.5);
      settlements->Post();
      if (order % 10000 == 0) dm_->DUDDatabase1.Commit();
    }
  }
  std::string ProgramPath() const { return file_.Path().substr(0, file_.Path().rfind('/')) + "/zavro"; }
  till::TDm& Dm() { return *dm_; }

 private:
  bench::ScratchFile file_;
  std::unique_ptr<till::TDm> dm_;
};

SettledYear& Year() {
  static SettledYear year;
  return year;
}

void XReportOverAYear(benchmark::State& state) {
  till::TDm& dm = Year().Dm();
  for (auto _ : state) {
    const till::TClosingFigures figures = till::ComputeClosing(dm, 0, kFirstDay + 366);
    if (figures.orders != kOrders) state.SkipWithError("not every settlement counted");
    benchmark::DoNotOptimize(figures);
  }
  state.counters["lines"] = kOrders * kLinesPerOrder;
}
BENCHMARK(XReportOverAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
