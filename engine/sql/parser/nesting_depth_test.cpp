// SQL text nested deeper than the readers allow is refused with a coded error that says where,
// instead of running the thread out of stack or for ever; nesting within the limits reads and runs,
// also on a thread with a stack of 2 MB in the sanitized test build (whose frames are several times
// those of a release build).
#include <pthread.h>

#include <functional>
#include <string>

#include "engine/sql/parser/nesting_depth.h"
#include "engine/sql/statements/sql_select_test_fixture.h"

namespace dud::testing {
namespace {

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// `inner` inside `levels` pairs of `open` and `close`.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int levels) {
  return Repeated(open, levels) + inner + Repeated(close, levels);
}

// Runs the action on a thread of its own with a stack of `bytes`; what it raises is rethrown here.
void OnStackOf(size_t bytes, const std::function<void()>& action) {
  struct Job {
    const std::function<void()>& action;
    std::exception_ptr failure;
  } job{action, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  const auto body = [](void* argument) -> void* {
    auto& job = *static_cast<Job*>(argument);
    try {
      job.action();
    } catch (...) {
      job.failure = std::current_exception();
    }
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  if (job.failure) std::rethrow_exception(job.failure);
}

class NestingDepthTest : public SelectTest {
 protected:
  NestingDepthTest() { MakeTable("T", {TDUDFieldDef("X", aftInteger)}, {{1}, {2}}); }
};

// Deep enough to come near the limits, with room for the levels the statement itself takes.
const int kNesting = kMaxNestingDepth - 8;
const int kChain = kMaxChainLength - 8;
const int kQueries = kMaxNestingDepth / (kSubqueryLevels + 1) - 8;

TEST_P(NestingDepthTest, NestingWithinTheLimitsReadsAndRunsOnATwoMegabyteStack) {
  const struct {
    std::string sql;
    Rows rows;
  } cases[] = {
      {"select x from $T where " + Nested("(", "x = 1", ")", kNesting), {{"1"}}},
      {"select " + Nested("(", "x", ")", kNesting) + " from $T where x = 2", {{"2"}}},
      {"select " + Nested("upper(", "'a'", ")", kNesting) + " from $T where x = 2", {{"A"}}},
      {"select x from $T where " + Repeated("x = 0 or ", kChain) + "x = 2", {{"2"}}},
      {"select x" + Repeated(" * 1", kChain) + " from $T where x = 2", {{"2"}}},
      {"select " + Repeated("- ", kChain) + "x from $T where x = 2", {{"2"}}},
      {"select x from $T where " + Nested("x in (select x from $T where ", "x = 2", ")", kQueries), {{"2"}}},
      {"select x from " + Nested("(select x from ", "$T", ")", kQueries) + " where x = 1", {{"1"}}},
      {Repeated("select x from $T where x = 1 union ", 300) + "select x from $T", {{"1"}, {"2"}}},
  };
  for (const auto& c : cases) {
    Rows rows;
    OnStackOf(2 << 20, [&] { rows = Sorted(RowsOf(c.sql)); });
    EXPECT_EQ(rows, c.rows) << c.sql.substr(0, 80);
  }
}

TEST_P(NestingDepthTest, DeeperNestingAndLongerChainsAreCodedErrors) {
  const int nested = kMaxNestingDepth + 1, chained = kMaxChainLength + 1;
  const struct {
    std::string sql;
    int32_t code;
  } cases[] = {
      {"select x from $T where " + Nested("(", "x = 1", ")", 20000), 30995},
      {"select " + Nested("(", "x", ")", 20000) + " from $T", 30995},
      {"select " + Nested("upper(", "'a'", ")", nested) + " from $T", 30995},
      {"select x from $T where " + Nested("x in (select x from $T where ", "x = 2", ")", 2000), 30995},
      {"select x from " + Nested("(select x from ", "$T", ")", 2000), 30995},
      {"select * from " + Nested("(", "$T", ")", nested), 30995},
      {"select x from $T where " + Repeated("x = 0 or ", chained) + "x = 2", 30996},
      {"select x" + Repeated(" / 1", chained) + " from $T", 30996},
      {"select " + Repeated("- ", chained) + "x from $T", 30996},
      {Repeated("select x from $T intersect ", chained) + "select x from $T", 30996},
      {Repeated("select x from $T union ", chained) + "select x from $T", 30996},
      {"select * from $T a" + Repeated(" cross join $T", chained), 30996},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorCode(c.sql, false), c.code) << c.sql.substr(0, 80);

  // The error names the level one too deep: the '(' that opens it.
  const std::string sql = Sql("select x from $T where " + Nested("(", "x = 1", ")", nested));
  const size_t at = sql.find('(') + kMaxNestingDepth;
  std::string message;
  try {
    Parse(sql);
  } catch (const EDUDException& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("more than " + std::to_string(kMaxNestingDepth) + " levels"), std::string::npos)
      << message;
  EXPECT_NE(message.find("line 1, column " + std::to_string(at + 1)), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Storages, NestingDepthTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
