// The disk page manager: allocating pages, random reads through the shared cache, and commits per
// second with and without durability, the last beside SQLite committing the same small
// transactions (a rollback journal, synchronous FULL against durable and OFF against not durable,
// the same page size and cache size). Reads and commits run on four kinds of file: version 4.9 and
// sealed, each plain and encrypted (Rijndael, 256-bit key), so that the cost of page checksums
// and MACs shows; the key derivation an encrypted sealed file pays once per open is measured
// apart.
//
// Files go to $ZAVRO_BENCH_DIR, else the current directory: keep them on the disk the till uses
// (a RAM-backed /tmp makes every sync free).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/crypto/block_cipher.h"
#include "engine/crypto/key_derivation.h"
#include "engine/crypto/secure_random.h"
#include "engine/storage/pages/disk_page_manager.h"

namespace {

using dud::TDUDDiskPageManager;
using dud::TDUDPage;

constexpr uint16_t kPageSize = 4096;
constexpr int kCachePages = 1000;
constexpr int kTablePages = 5000;
constexpr int kPagesPerCommit = 4;
constexpr int32_t kSession = 1;

std::string BenchFile(const char* name) {
  const char* dir = std::getenv("ZAVRO_BENCH_DIR");
  return (std::filesystem::path(dir != nullptr ? dir : ".") / name).string();
}

void RemoveDatabase(const std::string& name) {
  std::filesystem::remove(name);
  std::filesystem::remove(name + "-journal");
}

// The kinds of file, by benchmark argument.
enum FileKind { kPlain49, kSealedPlain, kEncrypted49, kSealedEncrypted };

void NameKind(benchmark::State& state, int64_t kind) {
  static const char* const names[] = {"4.9 plain", "sealed plain (CRC-32)", "4.9 encrypted",
                                      "sealed encrypted (HMAC)"};
  state.SetLabel(names[kind]);
}

// A database of `pages` committed record pages, numbers in `numbers`.
void CreateDatabase(TDUDDiskPageManager& manager, const std::string& name, int pages, std::vector<int32_t>& numbers,
                    int64_t kind = kSealedPlain) {
  RemoveDatabase(name);
  manager.SetDurable(false);
  const bool encrypted = kind == kEncrypted49 || kind == kSealedEncrypted;
  const dud::TDUDFileFormat format{.Sealed = kind == kSealedPlain || kind == kSealedEncrypted};
  manager.CreateDatabaseFile(name, encrypted ? "geheim" : "", dud::kEncryptionRijndael256, 8, kPageSize, format);
  for (int i = 0; i < pages; ++i) {
    TDUDPage& page = manager.AllocatePage(kSession, dud::ptTableRecord);
    std::memset(page.Data(), i & 0xFF, static_cast<size_t>(page.DataSize()));
    numbers.push_back(page.PageNo());
    manager.ReleasePage(page);
  }
  manager.ApplyChanges(kSession);
  manager.SetCacheCapacity(kCachePages);
}

void BM_AllocatePages(benchmark::State& state) {
  const std::string name = BenchFile("bench_allocate.dud");
  RemoveDatabase(name);
  TDUDDiskPageManager manager;
  manager.SetDurable(false);
  manager.CreateDatabaseFile(name, "", 0, 8, kPageSize);
  int64_t pending = 0;
  for (auto _ : state) {
    manager.ReleasePage(manager.AllocatePage(kSession, dud::ptTableRecord));
    // Apply in batches so that private pages do not pile up; writing them is not timed here.
    if (++pending == 1000) {
      state.PauseTiming();
      manager.ApplyChanges(kSession);
      state.ResumeTiming();
      pending = 0;
    }
  }
  manager.ApplyChanges(kSession);
  state.SetItemsProcessed(state.iterations());
  state.counters["file_pages"] = manager.GetTotalPageCount();
  manager.CloseDatabaseFile();
  RemoveDatabase(name);
}
BENCHMARK(BM_AllocatePages);

// Random page reads over a working set of state.range(0) pages; beyond 1000 pages the cache evicts.
void BM_RandomReads(benchmark::State& state) {
  const std::string name = BenchFile("bench_reads.dud");
  TDUDDiskPageManager manager;
  std::vector<int32_t> numbers;
  CreateDatabase(manager, name, static_cast<int>(state.range(0)), numbers, state.range(1));
  NameKind(state, state.range(1));
  std::mt19937 random(1);
  uint64_t sum = 0;
  for (auto _ : state) {
    TDUDPage& page = manager.GetPage(kSession, numbers[random() % numbers.size()], dud::ptTableRecord);
    sum += page.Data()[7];
    manager.ReleasePage(page);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  manager.CloseDatabaseFile();
  RemoveDatabase(name);
}
BENCHMARK(BM_RandomReads)
    ->ArgNames({"pages", "kind"})
    ->Args({800, kSealedPlain})
    ->ArgsProduct({{kTablePages}, {kPlain49, kSealedPlain, kEncrypted49, kSealedEncrypted}});

// One transaction: change kPagesPerCommit random pages and commit.
void BM_Commit(benchmark::State& state) {
  const bool durable = state.range(0) != 0;
  const std::string name = BenchFile("bench_commit.dud");
  TDUDDiskPageManager manager;
  std::vector<int32_t> numbers;
  CreateDatabase(manager, name, kTablePages, numbers, state.range(1));
  NameKind(state, state.range(1));
  manager.SetDurable(durable);
  std::mt19937 random(2);
  for (auto _ : state) {
    for (int i = 0; i < kPagesPerCommit; ++i) {
      TDUDPage& page = manager.GetPage(kSession, numbers[random() % numbers.size()], dud::ptTableRecord);
      page.Data()[random() % 1000] = static_cast<uint8_t>(random());
      page.Dirty = true;
      manager.ReleasePage(page);
    }
    manager.ApplyChanges(kSession);
  }
  state.SetItemsProcessed(state.iterations());
  manager.CloseDatabaseFile();
  RemoveDatabase(name);
}
BENCHMARK(BM_Commit)
    ->ArgNames({"durable", "kind"})
    ->ArgsProduct({{1, 0}, {kPlain49, kSealedPlain, kEncrypted49, kSealedEncrypted}})
    ->UseRealTime();

// The key derivation of an encrypted sealed file at the default round count: paid once when the
// file is opened (a fresh salt each time, so that no remembered key helps).
void BM_KeyDerivation(benchmark::State& state) {
  const std::string password = "geheim";
  std::array<uint8_t, dud::file_layout::kSaltSize> salt;
  for (auto _ : state) {
    dud::SecureRandomBytes(salt);
    benchmark::DoNotOptimize(dud::DerivePasswordKey(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(password.data()), password.size()), salt,
        dud::file_layout::kDefaultKeyDerivationRounds));
  }
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond);

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : "unknown";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

// The same transactions in SQLite: rows of about one page each, kPagesPerCommit rows updated per
// commit, a rollback journal, synchronous FULL (durable) or OFF.
void BM_SqliteCommit(benchmark::State& state) {
  const bool durable = state.range(0) != 0;
  const std::string name = BenchFile("bench_commit.sqlite");
  RemoveDatabase(name);
  sqlite3* db = nullptr;
  sqlite3_open(name.c_str(), &db);
  Exec(db, "PRAGMA page_size = 4096");
  Exec(db, "PRAGMA journal_mode = DELETE");
  Exec(db, ("PRAGMA cache_size = " + std::to_string(kCachePages)).c_str());
  Exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, payload BLOB)");
  Exec(db, "BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, zeroblob(3000))", -1, &insert, nullptr);
  for (int i = 0; i < kTablePages; ++i) {
    sqlite3_bind_int(insert, 1, i);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  Exec(db, durable ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db, "UPDATE t SET payload = randomblob(3000) WHERE id = ?", -1, &update, nullptr);
  std::mt19937 random(2);
  for (auto _ : state) {
    Exec(db, "BEGIN");
    for (int i = 0; i < kPagesPerCommit; ++i) {
      sqlite3_bind_int(update, 1, static_cast<int>(random() % kTablePages));
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    Exec(db, "COMMIT");
  }
  sqlite3_finalize(update);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
  RemoveDatabase(name);
}
BENCHMARK(BM_SqliteCommit)->ArgName("durable")->Arg(1)->Arg(0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
