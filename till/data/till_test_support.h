// Shared by the till's tests: a scratch directory holding a till database made the way the
// database tool makes it, and a capture of what the general error display would show.
#pragma once

#include <string>
#include <vector>

#include "engine/testing/disk_test_support.h"
#include "till/data/till_database.h"

namespace till::testing {

// A directory with "zavro.dud" (demo data unless asked otherwise) beside a program path.
class TillDirectory {
 public:
  explicit TillDirectory(bool demo = true, bool database = true) {
    if (!database) return;
    CreateTillDatabase(DatabaseFile());
    if (demo) FillDemoData(DatabaseFile());
  }
  std::string DatabaseFile() const { return directory_.File("zavro.dud"); }
  // The path the till is started through: its database lies beside it.
  std::string ProgramPath() const { return directory_.File("zavro"); }

 private:
  ::dud::testing::ScratchDirectory directory_;
};

}  // namespace till::testing
