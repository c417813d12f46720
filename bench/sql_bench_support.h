// The two databases the SQL benchmarks compare: ours, reached as a program reaches it (SQL text
// through TDUDQuery, tables filled through TDUDTable), and SQLite through its C interface. Both are
// files with pages of 4096 bytes, a cache of 1000 pages and synced commits (a rollback journal on
// SQLite's side).
//
// The data: T (ID primary key, CAT 0-99 scrambled and indexed, GRP 0-49, REF = ID unindexed, NAME
// a scrambled text, PRICE) and U (ID primary key, TID a scrambled ID of T and indexed, K = TID
// unindexed, VAL), both with the same number of rows.
//
// A result is its row count and a checksum: the sum over every cell of its number, or of its
// length for a text, so that it does not depend on the row order a plan gives.
#pragma once

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/dataset/database.h"
#include "engine/dataset/query_dataset.h"
#include "engine/dataset/table_dataset.h"
#include "platform/db/field.h"
#include "scratch_file.h"
#include "table_bench_support.h"

namespace bench {

struct Result {
  int64_t rows = 0;
  double checksum = 0;
  bool SameAs(const Result& other) const {
    return rows == other.rows && std::fabs(checksum - other.checksum) <= 1e-9 * std::fabs(checksum) + 1e-9;
  }
};

struct TRow {
  int64_t id, cat, grp, ref;
  std::string name;
  double price;
};
struct URow {
  int64_t id, tid, k;
  double val;
};

inline uint64_t Scramble(int64_t i) {
  return (static_cast<uint64_t>(i) * 2654435761u) % 1000000007u;
}

inline TRow MakeTRow(int64_t i) {
  static const char* const kWords[] = {"Koffie",    "Thee",  "Cappuccino", "Espresso",   "Latte", "Croissant",
                                       "Spaghetti", "Tosti", "Soep",       "Appeltaart", "Bier",  "Water"};
  const uint64_t s = Scramble(i);
  return {i,
          static_cast<int64_t>(s % 100),
          i % 50,
          i,
          kWords[s % 12] + std::string(" ") + std::to_string(s),
          static_cast<double>(i % 1000) * 0.25};
}

// Stores the row's values into what `item(name)` returns for each column name of T: a dataset's
// fields or a query's parameters, both set the same way.
template <class Item>
void AssignTRow(const TRow& row, Item item) {
  item("ID").SetAsInteger(static_cast<int32_t>(row.id));
  item("CAT").SetAsInteger(static_cast<int32_t>(row.cat));
  item("GRP").SetAsInteger(static_cast<int32_t>(row.grp));
  item("REF").SetAsInteger(static_cast<int32_t>(row.ref));
  item("NAME").SetAsString(row.name);
  item("PRICE").SetAsFloat(row.price);
}

inline URow MakeURow(int64_t i, int64_t rows) {
  const int64_t tid = 1 + static_cast<int64_t>(Scramble(i * 7 + 3) % static_cast<uint64_t>(rows));
  return {i, tid, tid, static_cast<double>(i % 100) * 0.25};
}

constexpr const char* kCreateT =
    "CREATE TABLE T (ID INTEGER NOT NULL, CAT INTEGER, GRP INTEGER, REF INTEGER, NAME VARCHAR(30), "
    "PRICE FLOAT, PRIMARY KEY (ID))";
constexpr const char* kCreateU =
    "CREATE TABLE U (ID INTEGER NOT NULL, TID INTEGER, K INTEGER, VAL FLOAT, PRIMARY KEY (ID))";
constexpr const char* kIndexes[] = {"CREATE INDEX T_CAT ON T (CAT)", "CREATE INDEX U_TID ON U (TID)"};

// ---- ours ----

// Several may be open at once, each a database of its own name.
class OurSql {
 public:
  OurSql() : name_("bench" + std::to_string(++instances_)), database_(nullptr, "BenchSql") {
    // The result tables' database, connected once for the whole process.
    static dud::TDUDDatabase temporary(nullptr, "BenchSqlTemp");
    if (!temporary.Connected()) {
      temporary.SetDatabaseName("TEMP");
      temporary.SetConnected(true);
    }
    database_.SetDatabaseName(name_);
    database_.SetDatabaseFileName(file_.Path());
    database_.SetPageSize(kPageSize);
    database_.CreateDatabase();
    database_.SetConnected(true);
  }

  // A query of this database on the text, prepared.
  std::unique_ptr<dud::TDUDQuery> Prepare(const std::string& sql) {
    auto query = std::make_unique<dud::TDUDQuery>();
    query->SetDatabaseName(name_);
    query->SetSQL({sql});
    query->Prepare();
    return query;
  }
  void Exec(const std::string& sql) { Prepare(sql)->ExecSQL(); }
  void Begin() { database_.StartTransaction(); }
  void Commit() { database_.Commit(); }

  // Opens the query, reads every row and closes it again.
  [[gnu::noinline]] static Result Read(dud::TDUDQuery& query) {
    Result result;
    query.Open();
    const int fields = query.FieldCount();
    for (query.First(); !query.Eof(); query.Next()) {
      ++result.rows;
      for (int f = 0; f < fields; ++f) {
        const db::TField& field = query.Fields(f);
        if (field.IsNull()) continue;
        result.checksum +=
            field.DataType() == db::ftString ? static_cast<double>(field.AsString().size()) : field.AsFloat();
      }
    }
    query.Close();
    return result;
  }

  void CreateTables(int64_t rows, int64_t uRows) {
    Exec(kCreateT);
    Exec(kCreateU);
    for (const char* index : kIndexes) Exec(index);
    Begin();
    Append("T", rows, [](dud::TDUDTable& t, int64_t i) {
      AssignTRow(MakeTRow(i), [&t](const char* name) -> db::TField& { return t.FieldByName(name); });
    });
    Append("U", uRows, [rows](dud::TDUDTable& t, int64_t i) {
      const URow row = MakeURow(i, rows);
      t.FieldByName("ID").SetAsInteger(static_cast<int32_t>(row.id));
      t.FieldByName("TID").SetAsInteger(static_cast<int32_t>(row.tid));
      t.FieldByName("K").SetAsInteger(static_cast<int32_t>(row.k));
      t.FieldByName("VAL").SetAsFloat(row.val);
    });
    Commit();
  }

 private:
  void Append(const char* table, int64_t rows, const std::function<void(dud::TDUDTable&, int64_t)>& fill) {
    dud::TDUDTable dataset;
    dataset.SetDatabaseName(name_);
    dataset.SetTableName(table);
    dataset.Open();
    for (int64_t i = 1; i <= rows; ++i) {
      dataset.Append();
      fill(dataset, i);
      dataset.Post();
    }
    dataset.Close();
  }

  static inline int instances_ = 0;
  std::string name_;
  ScratchFile file_{"bench.dud"};
  dud::TDUDDatabase database_;
};

// ---- SQLite ----

class LiteSql {
 public:
  LiteSql() {
    if (sqlite3_open(file_.Path().c_str(), &db_) != SQLITE_OK) throw std::runtime_error("sqlite open");
    Exec("PRAGMA page_size = " + std::to_string(kPageSize));
    Exec("PRAGMA journal_mode = DELETE");
    Exec("PRAGMA cache_size = " + std::to_string(kCachePages));
    Exec("PRAGMA synchronous = FULL");
  }
  ~LiteSql() {
    for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  LiteSql(const LiteSql&) = delete;
  LiteSql& operator=(const LiteSql&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error != nullptr ? error : "unknown";
      sqlite3_free(error);
      throw std::runtime_error(message + " in " + sql);
    }
  }
  // A prepared statement, finalized with the database.
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
    statements_.push_back(statement);
    return statement;
  }
  // Steps the statement to its end and resets it (its bindings stay).
  Result Read(sqlite3_stmt* statement) {
    Result result;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      ++result.rows;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        switch (sqlite3_column_type(statement, c)) {
          case SQLITE_NULL:
            break;
          case SQLITE_TEXT:
            result.checksum += sqlite3_column_bytes(statement, c);
            break;
          default:
            result.checksum += sqlite3_column_double(statement, c);
        }
      }
    }
    if (step != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(statement);
    return result;
  }
  int64_t Changes() const { return sqlite3_changes64(db_); }

  void CreateTables(int64_t rows, int64_t uRows) {
    Exec(kCreateT);
    Exec(kCreateU);
    for (const char* index : kIndexes) Exec(index);
    Exec("BEGIN");
    sqlite3_stmt* insertT = Prepare("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)");
    for (int64_t i = 1; i <= rows; ++i) {
      const TRow row = MakeTRow(i);
      BindT(insertT, row);
      Read(insertT);
    }
    sqlite3_stmt* insertU = Prepare("INSERT INTO U VALUES (?, ?, ?, ?)");
    for (int64_t i = 1; i <= uRows; ++i) {
      const URow row = MakeURow(i, rows);
      sqlite3_bind_int64(insertU, 1, row.id);
      sqlite3_bind_int64(insertU, 2, row.tid);
      sqlite3_bind_int64(insertU, 3, row.k);
      sqlite3_bind_double(insertU, 4, row.val);
      Read(insertU);
    }
    Exec("COMMIT");
  }
  static void BindT(sqlite3_stmt* insert, const TRow& row) {
    sqlite3_bind_int64(insert, 1, row.id);
    sqlite3_bind_int64(insert, 2, row.cat);
    sqlite3_bind_int64(insert, 3, row.grp);
    sqlite3_bind_int64(insert, 4, row.ref);
    sqlite3_bind_text(insert, 5, row.name.c_str(), static_cast<int>(row.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 6, row.price);
  }

 private:
  ScratchFile file_{"bench.sqlite"};
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

}  // namespace bench
