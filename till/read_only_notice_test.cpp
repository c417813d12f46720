/*
 * Checks the start-up notice against a real till directory. Opened writable, the database gives no
 * notice. With the file's write permissions removed, a fresh data module still opens it and the
 * notice names the file as not writable. Once disconnected, it gives none again.
 */
#include "till/read_only_notice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "till/data/data_module.h"
#include "till/data/till_test_support.h"

namespace till {
namespace {

TEST(ReadOnlyNotice, TellsTheTillItCannotStoreAnythingAndWhy) {
  testing::TillDirectory till;
  {
    // The inner block destroys the first data module before the permissions change, so the second
    // one opens the file afresh.
    TDm dm(till.ProgramPath(), [] { throw; });
    EXPECT_FALSE(ReadOnlyNotice(dm.DUDDatabase1).has_value());
  }
  // Taking write away from owner, group and others makes the file itself unwritable, so the reason
  // expected is "niet beschrijfbaar" rather than another program's hold.
  std::filesystem::permissions(till.DatabaseFile(), std::filesystem::perms::owner_write |
                                                        std::filesystem::perms::group_write |
                                                        std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  TDm dm(till.ProgramPath(), [] { throw; });
  const auto notice = ReadOnlyNotice(dm.DUDDatabase1);
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(*notice, "De database " + till.DatabaseFile() +
                         " is alleen-lezen geopend: het bestand is niet beschrijfbaar. Verkopen en wijzigingen "
                         "kunnen niet worden bewaard.");
  dm.DUDDatabase1.SetConnected(false);
  EXPECT_FALSE(ReadOnlyNotice(dm.DUDDatabase1).has_value());
}

}  // namespace
}  // namespace till
