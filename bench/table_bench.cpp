// Tables with two B-tree indexes in our engine beside SQLite doing the same work in the same
// process (see table_bench_support.h for the table and the settings). Each benchmark times both
// sides and reports their times and the ratio ours / SQLite; the benchmark's own time is ours.
//
// Arguments: `rows` in the table, `file` 1 for a database file (0: in memory), `durable` 1 for
// synced commits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "table_bench_support.h"

namespace {

using bench::EngineTable;
using bench::IDRow;
using bench::MakeRow;
using bench::Row;
using bench::SqliteTable;

constexpr int kLookups = 10000;
constexpr int kRangeScans = 2000;
constexpr int kRangeLength = 10;

struct Setting {
  int64_t rows;
  bool file;
  bool durable;
};

Setting SettingOf(const benchmark::State& state) {
  return {state.range(0), state.range(1) != 0, state.range(2) != 0};
}

std::string EngineFile(const Setting& s) { return s.file ? bench::BenchFile("bench_table.dud") : ""; }
std::string SqliteFile(const Setting& s) { return s.file ? bench::BenchFile("bench_table.sqlite") : ""; }

// Runs both sides once per iteration; each returns the time of its timed part. The benchmark's
// time is our wall-clock time; the counters give both sides' wall-clock and processor times and
// their ratios (ours / SQLite).
template <class Ours, class Theirs>
void Compare(benchmark::State& state, Ours ours, Theirs sqlite) {
  bench::Elapsed oursTotal, sqliteTotal;
  for (auto _ : state) {
    const bench::Elapsed s = sqlite();
    const bench::Elapsed o = ours();
    sqliteTotal.wall += s.wall;
    sqliteTotal.cpu += s.cpu;
    oursTotal.wall += o.wall;
    oursTotal.cpu += o.cpu;
    state.SetIterationTime(o.wall);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = oursTotal.wall / n * 1000;
  state.counters["sqlite_ms"] = sqliteTotal.wall / n * 1000;
  state.counters["ratio"] = oursTotal.wall / sqliteTotal.wall;
  state.counters["ours_cpu_ms"] = oursTotal.cpu / n * 1000;
  state.counters["sqlite_cpu_ms"] = sqliteTotal.cpu / n * 1000;
  state.counters["cpu_ratio"] = oursTotal.cpu / sqliteTotal.cpu;
}

void FillEngine(EngineTable& table, int64_t rows) {
  table.Begin();
  for (int64_t id = 1; id <= rows; ++id) table.Insert(MakeRow(id));
  table.Commit();
}

void FillSqlite(SqliteTable& table, int64_t rows) {
  sqlite3_stmt* insert = table.Prepare("INSERT INTO items VALUES (?, ?, ?)");
  table.Exec("BEGIN");
  for (int64_t id = 1; id <= rows; ++id) table.Insert(insert, MakeRow(id));
  table.Exec("COMMIT");
}

// Random ids of existing rows, the same for both sides.
std::vector<int64_t> RandomIDs(int64_t rows, int count, unsigned seed) {
  std::mt19937_64 random(seed);
  std::vector<int64_t> ids(static_cast<size_t>(count));
  for (int64_t& id : ids) id = 1 + static_cast<int64_t>(random() % static_cast<uint64_t>(rows));
  return ids;
}

// ---- inserting ----

// Runs `work` (which makes its table, fills it and returns the time of its timed part) and keeps in
// `peak` the most resident memory, in MB, it ever added to the process.
template <class Work>
bench::Elapsed WithPeakMemory(double& peak, Work work) {
  const bench::PeakMemory memory;
  const bench::Elapsed elapsed = work();
  peak = std::max(peak, memory.ReadMegabytes());
  return elapsed;
}

// All rows in one transaction (prepared INSERTs in SQLite). Beside the times, the most resident
// memory each side added while it made the table and filled it, in MB (`ours_peak_mb`,
// `sqlite_peak_mb`): a transaction of any size must not need memory in proportion to its size.
void BM_BulkInsert(benchmark::State& state) {
  const Setting s = SettingOf(state);
  double oursPeak = 0, sqlitePeak = 0;
  Compare(
      state,
      [&] {
        return WithPeakMemory(oursPeak, [&] {
          EngineTable table(EngineFile(s), s.durable);
          const bench::Stopwatch watch;
          FillEngine(table, s.rows);
          return watch.Read();
        });
      },
      [&] {
        return WithPeakMemory(sqlitePeak, [&] {
          SqliteTable table(SqliteFile(s), s.durable);
          const bench::Stopwatch watch;
          FillSqlite(table, s.rows);
          return watch.Read();
        });
      });
  state.counters["ours_peak_mb"] = oursPeak;
  state.counters["sqlite_peak_mb"] = sqlitePeak;
}
BENCHMARK(BM_BulkInsert)
    ->ArgNames({"rows", "file", "durable"})
    ->Args({100000, 1, 0})
    ->Args({100000, 1, 1})
    ->Args({100000, 0, 0})
    ->Args({1000000, 1, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Every row its own transaction.
void BM_AutocommitInsert(benchmark::State& state) {
  const Setting s = SettingOf(state);
  Compare(
      state,
      [&] {
        EngineTable table(EngineFile(s), s.durable);
        const bench::Stopwatch watch;
        for (int64_t id = 1; id <= s.rows; ++id) table.Insert(MakeRow(id));
        return watch.Read();
      },
      [&] {
        SqliteTable table(SqliteFile(s), s.durable);
        sqlite3_stmt* insert = table.Prepare("INSERT INTO items VALUES (?, ?, ?)");
        const bench::Stopwatch watch;
        for (int64_t id = 1; id <= s.rows; ++id) table.Insert(insert, MakeRow(id));
        return watch.Read();
      });
}
BENCHMARK(BM_AutocommitInsert)
    ->ArgNames({"rows", "file", "durable"})
    ->Args({10000, 1, 0})
    ->Args({300, 1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- reading ----

// kLookups random rows found by their id (or by their name), each read whole.
void PointLookups(benchmark::State& state, bool byName) {
  const Setting s = SettingOf(state);
  const std::vector<int64_t> ids = RandomIDs(s.rows, kLookups, 7);
  Compare(
      state,
      [&] {
        EngineTable table(EngineFile(s), false);
        FillEngine(table, s.rows);
        dud::TDUDBTreeRecordIndex& index = table.Index(byName ? "BY_NAME" : "PK");
        const bench::Stopwatch watch;
        for (int64_t id : ids)
          if (!table.Seek(index, byName ? MakeRow(id) : IDRow(id)) || table.Driver().IntegerAt(0) != id) throw std::runtime_error("lost row");
        return watch.Read();
      },
      [&] {
        SqliteTable table(SqliteFile(s), false);
        FillSqlite(table, s.rows);
        sqlite3_stmt* select = table.Prepare(byName ? "SELECT id, name, descr FROM items WHERE name = ?"
                                                    : "SELECT id, name, descr FROM items WHERE id = ?");
        const bench::Stopwatch watch;
        for (int64_t id : ids) {
          const Row row = byName ? MakeRow(id) : IDRow(id);
          if (byName)
            sqlite3_bind_text(select, 1, row.name.c_str(), static_cast<int>(row.name.size()), SQLITE_STATIC);
          else
            sqlite3_bind_int64(select, 1, id);
          if (sqlite3_step(select) != SQLITE_ROW || sqlite3_column_int64(select, 0) != id) throw std::runtime_error("lost row");
          benchmark::DoNotOptimize(sqlite3_column_text(select, 2));
          sqlite3_reset(select);
        }
        return watch.Read();
      });
}
void BM_PointLookupByID(benchmark::State& state) { PointLookups(state, false); }
void BM_PointLookupByName(benchmark::State& state) { PointLookups(state, true); }
BENCHMARK(BM_PointLookupByID)
    ->ArgNames({"rows", "file", "durable"})
    ->Args({100000, 1, 0})
    ->Args({100000, 0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointLookupByName)
    ->ArgNames({"rows", "file", "durable"})
    ->Args({100000, 1, 0})
    ->Args({100000, 0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Every row in NAME order, each read whole (our cursor navigating by index).
void BM_FullIndexScan(benchmark::State& state) {
  const Setting s = SettingOf(state);
  Compare(
      state,
      [&] {
        EngineTable table(EngineFile(s), false);
        FillEngine(table, s.rows);
        dud::testing::TableDriver& d = table.Driver();
        d.UseIndex("BY_NAME");
        const bench::Stopwatch watch;
        d.First();
        int64_t count = 0;
        while (d.Move(dud::grmNext) == dud::grFound) ++count;
        if (count != s.rows) throw std::runtime_error("lost rows");
        return watch.Read();
      },
      [&] {
        SqliteTable table(SqliteFile(s), false);
        FillSqlite(table, s.rows);
        sqlite3_stmt* select = table.Prepare("SELECT id, name, descr FROM items ORDER BY name");
        const bench::Stopwatch watch;
        int64_t count = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
          benchmark::DoNotOptimize(sqlite3_column_text(select, 2));
          ++count;
        }
        sqlite3_reset(select);
        if (count != s.rows) throw std::runtime_error("lost rows");
        return watch.Read();
      });
}
BENCHMARK(BM_FullIndexScan)
    ->ArgNames({"rows", "file", "durable"})
    ->Args({100000, 1, 0})
    ->Args({100000, 0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// kRangeScans scans of kRangeLength rows in id order from a random id, each row read whole.
void BM_RangeScan(benchmark::State& state) {
  const Setting s = SettingOf(state);
  const std::vector<int64_t> starts = RandomIDs(s.rows - kRangeLength, kRangeScans, 11);
  Compare(
      state,
      [&] {
        EngineTable table(EngineFile(s), false);
        FillEngine(table, s.rows);
        dud::testing::TableDriver& d = table.Driver();
        dud::TDUDBTreeRecordIndex& index = table.Index("PK");
        d.UseIndex("PK");
        const bench::Stopwatch watch;
        for (int64_t from : starts) {
          if (!table.Seek(index, IDRow(from))) throw std::runtime_error("lost row");
          for (int i = 1; i < kRangeLength; ++i)
            if (d.Move(dud::grmNext) != dud::grFound || d.IntegerAt(0) != from + i) throw std::runtime_error("lost row");
        }
        return watch.Read();
      },
      [&] {
        SqliteTable table(SqliteFile(s), false);
        FillSqlite(table, s.rows);
        sqlite3_stmt* select = table.Prepare("SELECT id, name, descr FROM items WHERE id >= ? ORDER BY id LIMIT 10");
        const bench::Stopwatch watch;
        for (int64_t from : starts) {
          sqlite3_bind_int64(select, 1, from);
          for (int i = 0; i < kRangeLength; ++i)
            if (sqlite3_step(select) != SQLITE_ROW || sqlite3_column_int64(select, 0) != from + i)
              throw std::runtime_error("lost row");
          sqlite3_reset(select);
        }
        return watch.Read();
      });
}
BENCHMARK(BM_RangeScan)
    ->ArgNames({"rows", "file", "durable"})
    ->Args({100000, 1, 0})
    ->Args({100000, 0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- changing ----

// A tenth of the rows (random, by id) get a new name and description, in one transaction.
void BM_Update10Percent(benchmark::State& state) {
  const Setting s = SettingOf(state);
  std::vector<int64_t> ids(static_cast<size_t>(s.rows));
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int64_t>(i) + 1;
  std::shuffle(ids.begin(), ids.end(), std::mt19937_64(5));
  ids.resize(ids.size() / 10);
  Compare(
      state,
      [&] {
        EngineTable table(EngineFile(s), s.durable);
        FillEngine(table, s.rows);
        dud::TDUDBTreeRecordIndex& pk = table.Index("PK");
        const bench::Stopwatch watch;
        table.Begin();
        for (int64_t id : ids) {
          if (!table.Seek(pk, IDRow(id))) throw std::runtime_error("lost row");
          table.Driver().Update([&](uint8_t* record) { table.Fill(record, MakeRow(id + s.rows, 1)); });
        }
        table.Commit();
        return watch.Read();
      },
      [&] {
        SqliteTable table(SqliteFile(s), s.durable);
        FillSqlite(table, s.rows);
        sqlite3_stmt* update = table.Prepare("UPDATE items SET id = ?1, name = ?2, descr = ?3 WHERE id = ?4");
        const bench::Stopwatch watch;
        table.Exec("BEGIN");
        for (int64_t id : ids) {
          const Row row = MakeRow(id + s.rows, 1);  // bound without copying: must outlive the step
          table.BindRow(update, row);
          sqlite3_bind_int64(update, 4, id);
          table.Run(update);
        }
        table.Exec("COMMIT");
        return watch.Read();
      });
}
BENCHMARK(BM_Update10Percent)
    ->ArgNames({"rows", "file", "durable"})
    ->Args({100000, 1, 0})
    ->Args({100000, 1, 1})
    ->Args({100000, 0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Every second row deleted (by id), then as many new rows inserted, one transaction each; the
// file sizes afterwards are reported in pages of 4 KB.
void BM_DeleteHalfReinsert(benchmark::State& state) {
  const Setting s = SettingOf(state);
  double oursPages = 0, sqlitePages = 0;
  Compare(
      state,
      [&] {
        EngineTable table(EngineFile(s), s.durable);
        FillEngine(table, s.rows);
        dud::TDUDBTreeRecordIndex& pk = table.Index("PK");
        const bench::Stopwatch watch;
        table.Begin();
        for (int64_t id = 2; id <= s.rows; id += 2) {
          if (!table.Seek(pk, IDRow(id))) throw std::runtime_error("lost row");
          if (!table.Table().DeleteRecord(table.Cursor())) throw std::runtime_error("delete refused");
        }
        table.Commit();
        table.Begin();
        for (int64_t id = s.rows + 2; id <= 2 * s.rows; id += 2) table.Insert(MakeRow(id));
        table.Commit();
        const bench::Elapsed elapsed = watch.Read();
        if (s.file) oursPages = static_cast<double>(table.FileBytes()) / bench::kPageSize;
        return elapsed;
      },
      [&] {
        SqliteTable table(SqliteFile(s), s.durable);
        FillSqlite(table, s.rows);
        sqlite3_stmt* erase = table.Prepare("DELETE FROM items WHERE id = ?");
        sqlite3_stmt* insert = table.Prepare("INSERT INTO items VALUES (?, ?, ?)");
        const bench::Stopwatch watch;
        table.Exec("BEGIN");
        for (int64_t id = 2; id <= s.rows; id += 2) {
          sqlite3_bind_int64(erase, 1, id);
          table.Run(erase);
        }
        table.Exec("COMMIT");
        table.Exec("BEGIN");
        for (int64_t id = s.rows + 2; id <= 2 * s.rows; id += 2) table.Insert(insert, MakeRow(id));
        table.Exec("COMMIT");
        const bench::Elapsed elapsed = watch.Read();
        if (s.file) sqlitePages = static_cast<double>(table.FileBytes()) / bench::kPageSize;
        return elapsed;
      });
  state.counters["ours_pages"] = oursPages;
  state.counters["sqlite_pages"] = sqlitePages;
}
BENCHMARK(BM_DeleteHalfReinsert)
    ->ArgNames({"rows", "file", "durable"})
    ->Args({100000, 1, 0})
    ->Args({100000, 0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
