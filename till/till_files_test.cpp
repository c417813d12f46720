#include "till/till_files.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "till/data/data_module.h"
#include "till/data/till_test_support.h"

namespace till {
namespace {

namespace fs = std::filesystem;

TEST(TillFiles, LieBesideAWritableProgramOtherwiseInTheDataDirectory) {
  EXPECT_EQ(DataDirectory("/x/data", "/home/an"), fs::path("/x/data/zavro"));
  EXPECT_EQ(DataDirectory("relative", "/home/an"), fs::path("/home/an/.local/share/zavro"));
  EXPECT_EQ(DataDirectory(nullptr, "/home/an"), fs::path("/home/an/.local/share/zavro"));
  EXPECT_FALSE(DataDirectory(nullptr, nullptr).has_value());

  const TProgramOptions plain;
  const TTillFiles beside = ChooseTillFiles("/opt/till/zavro", true, fs::path("/d/zavro"), plain);
  EXPECT_EQ(beside.databaseFile, fs::path("/opt/till/zavro.dud"));
  EXPECT_EQ(beside.HomePath(), "/opt/till/zavro");
  EXPECT_FALSE(beside.inDataDirectory);

  const TTillFiles installed = ChooseTillFiles("/usr/bin/zavro", false, fs::path("/d/zavro"), plain);
  EXPECT_EQ(installed.databaseFile, fs::path("/d/zavro/zavro.dud"));
  EXPECT_EQ(installed.HomePath(), "/d/zavro/zavro");
  EXPECT_TRUE(installed.inDataDirectory);

  TProgramOptions named;
  named.databaseFile = "/srv/cafe.dud";
  const TTillFiles chosen = ChooseTillFiles("/usr/bin/zavro", false, fs::path("/d/zavro"), named);
  EXPECT_EQ(chosen.databaseFile, fs::path("/srv/cafe.dud"));
  EXPECT_EQ(chosen.directory, fs::path("/d/zavro"));  // zavro.ini stays in the till's directory
  EXPECT_TRUE(chosen.named);

  EXPECT_THROW(ChooseTillFiles("/usr/bin/zavro", false, std::nullopt, plain), std::runtime_error);
}

// The number of waiters in the database the till would open for `files`.
int WaiterCount(const TTillFiles& files) {
  TDm dm(files.HomePath(), [] { throw; }, files.named ? files.databaseFile.string() : std::string());
  return dm.Tverkopers.RecordCount();
}

TEST(TillFiles, FirstStartInTheDataDirectoryMakesADatabaseOnlyThere) {
  testing::TillDirectory scratch(false, false);
  const fs::path home = fs::path(scratch.ProgramPath()).parent_path();
  const fs::path data = home / "data" / "zavro";

  TProgramOptions options;
  const TTillFiles starter = ChooseTillFiles("/usr/bin/zavro", false, data, options);
  PrepareDatabase(starter, false);
  EXPECT_EQ(WaiterCount(starter), 0);  // a new café: no waiters yet, groups and VAT codes only

  const TTillFiles demo = ChooseTillFiles("/usr/bin/zavro", false, home / "demo" / "zavro", options);
  PrepareDatabase(demo, true);
  EXPECT_EQ(WaiterCount(demo), 4);
  PrepareDatabase(starter, true);  // an existing database is never touched, demo or not
  EXPECT_EQ(WaiterCount(starter), 0);

  // Beside the program a missing database is left for the data module to report.
  const TTillFiles beside = ChooseTillFiles((home / "prog" / "zavro").string(), true, data, options);
  PrepareDatabase(beside, true);
  EXPECT_FALSE(fs::exists(beside.databaseFile));

  // A named database must exist: a typing error must not open an empty till.
  options.databaseFile = (home / "cafe.dud").string();
  const TTillFiles named = ChooseTillFiles("/usr/bin/zavro", false, data, options);
  EXPECT_THROW(PrepareDatabase(named, true), std::runtime_error);
  EXPECT_FALSE(fs::exists(named.databaseFile));
  options.databaseFile = demo.databaseFile.string();
  EXPECT_EQ(WaiterCount(ChooseTillFiles("/usr/bin/zavro", false, data, options)), 4);
}

}  // namespace
}  // namespace till
