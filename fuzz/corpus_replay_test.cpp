// Every input kept in a fuzz target's corpus (the seeds, and what fuzzing found) runs through its
// target: a crash, a sanitizer report or an exception that is not one of the errors raised on
// purpose fails the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace fuzz {
namespace {

TEST(FuzzCorpus, EveryInputOfEveryTargetIsAnswered) {
  namespace fs = std::filesystem;
  for (const TFuzzTarget& target : FuzzTargets()) {
    const fs::path folder = fs::path(ZAVRO_SOURCE_DIR) / "fuzz" / "corpus" / target.name;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int inputs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      std::ifstream file(entry.path(), std::ios::binary);
      const std::vector<uint8_t> input((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
      SCOPED_TRACE(entry.path().string());
      EXPECT_NO_THROW(target.run(input));
      ++inputs;
    }
    EXPECT_GT(inputs, 0) << target.name;
  }
}

}  // namespace
}  // namespace fuzz
