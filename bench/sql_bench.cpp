// SQL statements through TDUDQuery beside SQLite running the same statements on the same data (see
// sql_bench_support.h). Statements are prepared outside the timed part on both sides; each
// iteration runs both, alternating which goes first, and checks that both gave the same result
// (row count and checksum). Counters: each side's processor time per run and their ratio
// (ours / SQLite), and the result's row count. Run with --benchmark_repetitions=5 and read the
// medians: this machine is shared.
//
// Argument `rows`: the rows of T and of U.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sql_bench_support.h"

namespace {

using bench::LiteSql;
using bench::OurSql;
using bench::Result;

struct Timed {
  bench::Elapsed time;
  Result result;
};

template <class Work>
Timed Time(Work work) {
  const bench::Stopwatch watch;
  Result result = work();
  return {watch.Read(), result};
}

template <class Ours, class Lite>
void Compare(benchmark::State& state, Ours ours, Lite lite) {
  double oursCpu = 0, liteCpu = 0;
  int64_t rows = 0;
  int iteration = 0;
  for (auto _ : state) {
    Timed o, s;
    if (iteration++ % 2 == 0) {
      s = lite();
      o = ours();
    } else {
      o = ours();
      s = lite();
    }
    if (!o.result.SameAs(s.result)) {
      state.SkipWithError(("different results: ours " + std::to_string(o.result.rows) + " rows, " +
                           std::to_string(o.result.checksum) + "; SQLite " + std::to_string(s.result.rows) +
                           " rows, " + std::to_string(s.result.checksum))
                              .c_str());
      return;
    }
    oursCpu += o.time.cpu;
    liteCpu += s.time.cpu;
    rows = o.result.rows;
    state.SetIterationTime(o.time.wall);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_cpu_ms"] = oursCpu / n * 1000;
  state.counters["sqlite_cpu_ms"] = liteCpu / n * 1000;
  state.counters["cpu_ratio"] = oursCpu / liteCpu;
  state.counters["result_rows"] = static_cast<double>(rows);
}

// Both databases with T and U of `rows` rows each, kept between benchmarks of the same size.
struct Filled {
  explicit Filled(int64_t n) : rows(n) {
    ours.CreateTables(rows, rows);
    lite.CreateTables(rows, rows);
  }
  int64_t rows;
  OurSql ours;
  LiteSql lite;
};

Filled& Shared(int64_t rows) {
  static std::map<int64_t, std::unique_ptr<Filled>> filled;
  std::unique_ptr<Filled>& data = filled[rows];
  if (!data) data = std::make_unique<Filled>(rows);
  return *data;
}

// A read-only statement run `repeat` times on the shared data.
void CompareSelect(benchmark::State& state, const std::string& sql, int repeat = 1) {
  Filled& data = Shared(state.range(0));
  std::unique_ptr<dud::TDUDQuery> query = data.ours.Prepare(sql);
  sqlite3_stmt* statement = data.lite.Prepare(sql);
  Compare(
      state,
      [&] {
        return Time([&] {
          Result total;
          for (int r = 0; r < repeat; ++r) total = OurSql::Read(*query);
          return total;
        });
      },
      [&] {
        return Time([&] {
          Result total;
          for (int r = 0; r < repeat; ++r) total = data.lite.Read(statement);
          return total;
        });
      });
}

constexpr int kLookups = 1000;

// Random ids of T, the same for both sides.
std::vector<int64_t> RandomIDs(int64_t rows) {
  std::mt19937_64 random(42);
  std::vector<int64_t> ids(kLookups);
  for (int64_t& id : ids) id = 1 + static_cast<int64_t>(random() % static_cast<uint64_t>(rows));
  return ids;
}

void BM_PrimaryKeyLookup(benchmark::State& state) {
  Filled& data = Shared(state.range(0));
  const std::string sql = "SELECT * FROM T WHERE ID = :id";
  std::unique_ptr<dud::TDUDQuery> query = data.ours.Prepare(sql);
  sqlite3_stmt* statement = data.lite.Prepare(sql);
  const std::vector<int64_t> ids = RandomIDs(data.rows);
  Compare(
      state,
      [&] {
        return Time([&] {
          Result total;
          for (int64_t id : ids) {
            query->Params().ParamByName("id").SetAsInteger(static_cast<int32_t>(id));
            const Result one = OurSql::Read(*query);
            total.rows += one.rows;
            total.checksum += one.checksum;
          }
          return total;
        });
      },
      [&] {
        return Time([&] {
          Result total;
          for (int64_t id : ids) {
            sqlite3_bind_int64(statement, 1, id);
            const Result one = data.lite.Read(statement);
            total.rows += one.rows;
            total.checksum += one.checksum;
          }
          return total;
        });
      });
}

void BM_IndexedEquality(benchmark::State& state) {
  CompareSelect(state, "SELECT * FROM T WHERE CAT = 37", 10);
}
void BM_CountAll(benchmark::State& state) {
  CompareSelect(state, "SELECT COUNT(*) FROM T", 10);
}
void BM_JoinOnIndexedKey(benchmark::State& state) {
  CompareSelect(state, "SELECT T.NAME, U.VAL FROM U INNER JOIN T ON T.ID = U.TID");
}
void BM_JoinOnUnindexedKey(benchmark::State& state) {
  CompareSelect(state, "SELECT T.ID, U.VAL FROM T INNER JOIN U ON T.REF = U.K");
}
void BM_LeftJoin(benchmark::State& state) {
  CompareSelect(state, "SELECT T.ID, U.VAL FROM T LEFT OUTER JOIN U ON U.K = T.REF");
}
void BM_GroupBy(benchmark::State& state) {
  CompareSelect(state, "SELECT GRP, COUNT(*), SUM(PRICE) FROM T GROUP BY GRP");
}
void BM_OrderByText(benchmark::State& state) {
  CompareSelect(state, "SELECT ID, NAME FROM T ORDER BY NAME");
}
void BM_InSubquery(benchmark::State& state) {
  CompareSelect(state, "SELECT COUNT(*) FROM T WHERE REF IN (SELECT K FROM U WHERE VAL < 5)");
}
void BM_CorrelatedExists(benchmark::State& state) {
  CompareSelect(state, "SELECT COUNT(*) FROM T WHERE EXISTS (SELECT ID FROM U WHERE U.TID = T.ID)");
}

// ---- changes: fresh tables for every run, filled outside the timed part ----

// The state of T after a change: its row count and a checksum over every column.
constexpr const char* kTableState = "SELECT ID, CAT, GRP, REF, NAME, PRICE FROM T";

// `prepare(side, rows)` prepares the change on a database with `filledRows` rows in T and returns
// the work that is timed.
template <class Prepare>
void CompareChange(benchmark::State& state, int64_t filledRows, Prepare prepare) {
  const int64_t rows = state.range(0);
  Compare(
      state,
      [&] {
        OurSql ours;
        ours.CreateTables(filledRows, 0);
        const std::function<void()> run = prepare(ours, rows);
        const bench::Elapsed time = Time([&] {
                                      run();
                                      return Result{};
                                    }).time;
        return Timed{time, OurSql::Read(*ours.Prepare(kTableState))};
      },
      [&] {
        LiteSql lite;
        lite.CreateTables(filledRows, 0);
        const std::function<void()> run = prepare(lite, rows);
        const bench::Elapsed time = Time([&] {
                                      run();
                                      return Result{};
                                    }).time;
        return Timed{time, lite.Read(lite.Prepare(kTableState))};
      });
}

std::function<void()> RunOnce(OurSql& ours, const std::string& sql) {
  std::shared_ptr<dud::TDUDQuery> query = ours.Prepare(sql);
  return [query] { query->ExecSQL(); };
}
std::function<void()> RunOnce(LiteSql& lite, const std::string& sql) {
  sqlite3_stmt* statement = lite.Prepare(sql);
  return [&lite, statement] { lite.Read(statement); };
}

void BM_UpdateTenPercent(benchmark::State& state) {
  CompareChange(state, state.range(0), [](auto& side, int64_t) {
    return RunOnce(side, "UPDATE T SET PRICE = PRICE + 1 WHERE CAT < 10");
  });
}
void BM_DeleteEightyPercent(benchmark::State& state) {
  CompareChange(state, state.range(0),
                [](auto& side, int64_t) { return RunOnce(side, "DELETE FROM T WHERE CAT >= 20"); });
}

// INSERT with parameters, once per row, in one transaction.
std::function<void()> InsertRows(OurSql& ours, int64_t rows) {
  std::shared_ptr<dud::TDUDQuery> insert =
      ours.Prepare("INSERT INTO T VALUES (:ID, :CAT, :GRP, :REF, :NAME, :PRICE)");
  return [&ours, insert, rows] {
    db::TParams& params = insert->Params();
    ours.Begin();
    for (int64_t i = 1; i <= rows; ++i) {
      bench::AssignTRow(bench::MakeTRow(i),
                        [&params](const char* name) -> db::TParam& { return params.ParamByName(name); });
      insert->ExecSQL();
    }
    ours.Commit();
  };
}
std::function<void()> InsertRows(LiteSql& lite, int64_t rows) {
  sqlite3_stmt* insert = lite.Prepare("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)");
  return [&lite, insert, rows] {
    lite.Exec("BEGIN");
    for (int64_t i = 1; i <= rows; ++i) {
      LiteSql::BindT(insert, bench::MakeTRow(i));
      lite.Read(insert);
    }
    lite.Exec("COMMIT");
  };
}

void BM_InsertWithParameters(benchmark::State& state) {
  CompareChange(state, 0, [](auto& side, int64_t rows) { return InsertRows(side, rows); });
}

// ---- small tables ----

// Small tables made by the same statements on both sides.
struct SmallTables {
  explicit SmallTables(const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) {
      ours.Exec(sql);
      lite.Exec(sql);
    }
  }
  OurSql ours;
  LiteSql lite;
};

void CompareSmall(benchmark::State& state, const std::vector<std::string>& setup, const std::string& sql) {
  SmallTables tables(setup);
  std::unique_ptr<dud::TDUDQuery> query = tables.ours.Prepare(sql);
  sqlite3_stmt* statement = tables.lite.Prepare(sql);
  Compare(
      state, [&] { return Time([&] { return OurSql::Read(*query); }); },
      [&] { return Time([&] { return tables.lite.Read(statement); }); });
}

// Scalar subqueries nested `levels` deep over a table of one row.
void BM_NestedScalarSubqueries(benchmark::State& state) {
  std::string sql = "SELECT X FROM ONE";
  for (int64_t level = 1; level < state.range(0); ++level) sql = "SELECT (" + sql + ") FROM ONE";
  CompareSmall(state, {"CREATE TABLE ONE (X INTEGER)", "INSERT INTO ONE VALUES (7)"}, sql);
}

// A pattern that makes a backtracking matcher try every way to place its wildcards.
void BM_LikeBacktracking(benchmark::State& state) {
  CompareSmall(
      state, {"CREATE TABLE ONE (S VARCHAR(60))", "INSERT INTO ONE VALUES ('" + std::string(40, 'a') + "')"},
      "SELECT COUNT(*) FROM ONE WHERE S LIKE '%a%a%a%a%a%b'");
}

// A comma list of `count` tables of 10 rows, linked in a chain by equalities in WHERE, listed so
// that no two neighbours in the list are linked: the odd ones first, then the even ones.
void BM_CommaJoinChain(benchmark::State& state) {
  const int64_t count = state.range(0);
  std::vector<std::string> setup;
  std::string from, where;
  for (int64_t t = 1; t <= count; ++t) {
    const std::string name = "A" + std::to_string(t);
    setup.push_back("CREATE TABLE " + name + " (ID INTEGER)");
    for (int row = 1; row <= 10; ++row)
      setup.push_back("INSERT INTO " + name + " VALUES (" + std::to_string(row) + ")");
    if (t > 1) where += (t > 2 ? " AND A" : "A") + std::to_string(t - 1) + ".ID = " + name + ".ID";
  }
  for (int64_t parity : {1, 0})
    for (int64_t t = 1; t <= count; ++t)
      if (t % 2 == parity) from += (from.empty() ? "A" : ", A") + std::to_string(t);
  CompareSmall(state, setup,
               "SELECT A1.ID, A" + std::to_string(count) + ".ID FROM " + from + " WHERE " + where);
}

}  // namespace

#define SQL_BENCHMARK(name) BENCHMARK(name)->ArgName("rows")->UseManualTime()->Unit(benchmark::kMillisecond)

SQL_BENCHMARK(BM_PrimaryKeyLookup)->Arg(10000)->Arg(100000);
SQL_BENCHMARK(BM_IndexedEquality)->Arg(10000)->Arg(100000);
SQL_BENCHMARK(BM_CountAll)->Arg(10000)->Arg(100000)->Arg(1000000);
SQL_BENCHMARK(BM_JoinOnIndexedKey)->Arg(10000)->Arg(100000);
SQL_BENCHMARK(BM_JoinOnUnindexedKey)->Arg(10000)->Arg(100000);
SQL_BENCHMARK(BM_LeftJoin)->Arg(10000)->Arg(100000);
SQL_BENCHMARK(BM_GroupBy)->Arg(10000)->Arg(100000);
SQL_BENCHMARK(BM_OrderByText)->Arg(10000)->Arg(100000);
SQL_BENCHMARK(BM_InSubquery)->Arg(10000)->Arg(100000);
SQL_BENCHMARK(BM_CorrelatedExists)->Arg(10000)->Arg(100000);
SQL_BENCHMARK(BM_UpdateTenPercent)->Arg(10000)->Arg(100000)->Iterations(2);
SQL_BENCHMARK(BM_DeleteEightyPercent)->Arg(10000)->Arg(100000)->Iterations(2);
SQL_BENCHMARK(BM_InsertWithParameters)->Arg(10000)->Arg(100000)->Iterations(2);
BENCHMARK(BM_NestedScalarSubqueries)
    ->ArgName("levels")
    ->Arg(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikeBacktracking)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommaJoinChain)->ArgName("tables")->Arg(19)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
