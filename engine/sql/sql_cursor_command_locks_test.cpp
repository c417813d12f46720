// Read locks over a query's base tables: all or nothing, retried with pauses, and given back.
#include "engine/sql/sql_cursor_command_locks.h"

#include <gtest/gtest.h>

#include "engine/testing/dataset_test_support.h"
#include "engine/testing/error_capture.h"

namespace dud::testing {
namespace {

// A cursor whose table lock is refused a number of times, that records the lock calls of all
// cursors of a test in one list, and whose unlock can fail.
class LockingCursor : public TDUDLocalCursor {
 public:
  LockingCursor(TDUDLocalSession& session, std::string name, std::vector<std::string>& calls)
      : TDUDLocalCursor(session, name), name_(std::move(name)), calls_(calls) {}
  int refusals = 0;
  bool unlockFails = false;

  bool LockTable(int type, int attempts, int delayMs) override {
    calls_.push_back("lock " + name_ + " " + std::to_string(type) + "/" + std::to_string(attempts) + "/" +
                     std::to_string(delayMs));
    if (refusals == 0) return true;
    if (refusals > 0) --refusals;
    return false;
  }
  void UnlockTable(int type, bool) override {
    calls_.push_back("unlock " + name_ + " " + std::to_string(type));
    if (unlockFails) RaiseError(20204);
  }

 private:
  std::string name_;
  std::vector<std::string>& calls_;
};

class ReadLocksTest : public ::testing::Test {
 protected:
  TestDatabase db{Storage::Memory, "DbReadLocks"};
  std::vector<std::string> calls;
  LockingCursor a{*db.database.EngineSession(), "A", calls};
  LockingCursor b{*db.database.EngineSession(), "B", calls};
  std::vector<int> pauses;
  TDUDReadLocks locks{{&a, &b}, [this](int ms) { pauses.push_back(ms); }};
};

TEST_F(ReadLocksTest, ARefusedAttemptGivesBackWhatItTookAndTriesAgain) {
  b.refusals = 2;
  locks.Acquire();
  EXPECT_EQ(pauses, (std::vector<int>{100, 100}));
  EXPECT_EQ(calls, (std::vector<std::string>{"lock A 1/2/20", "lock B 1/2/20", "unlock A 1", "lock A 1/2/20",
                                             "lock B 1/2/20", "unlock A 1", "lock A 1/2/20", "lock B 1/2/20"}));
  calls.clear();
  locks.Release();
  EXPECT_EQ(calls, (std::vector<std::string>{"unlock B 1", "unlock A 1"}));
  calls.clear();
  locks.Release();  // nothing held any more
  EXPECT_TRUE(calls.empty());
}

TEST_F(ReadLocksTest, TheLastRefusedAttemptRaises) {
  a.refusals = -1;  // always
  EXPECT_EQ(CodeOf([&] { locks.Acquire(); }), 20225);
  EXPECT_EQ(pauses.size(), 899u);
  EXPECT_EQ(calls.size(), 900u);  // B is never asked while A refuses
}

TEST_F(ReadLocksTest, FailedReleasesRaise) {
  b.refusals = 1;
  a.unlockFails = true;
  EXPECT_EQ(CodeOf([&] { locks.Acquire(); }), 20226);

  a.unlockFails = false;
  locks.Acquire();
  b.unlockFails = true;
  EXPECT_EQ(CodeOf([&] { locks.Release(); }), 20227);
  // Every lock was still given back.
  EXPECT_EQ(calls.back(), "unlock A 1");
}

}  // namespace
}  // namespace dud::testing
