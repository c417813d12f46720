// Random damage to copies of a sealed database file (bytes changed, pages zeroed, the file cut):
// walking every table and index of a copy either gives back exactly the rows of the intact file
// or raises an engine error; never other rows, never a crash.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/storage/tables/disk_database_data.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::Index;

constexpr uint16_t kPageSize = 1024;
constexpr int kRows = 150;
constexpr int kCopies = 300;

// Every walk of the table: physical order and each index, forwards; a row as "id|n|text".
std::vector<std::vector<std::string>> WalkEverything(const std::string& file, const std::string& password) {
  TDUDDiskDatabaseSettings settings;
  settings.Password = password;
  TDUDDiskDatabaseData database(file, settings);
  testing::TableDriver driver(database);
  std::vector<std::vector<std::string>> walks;
  try {
    driver.OpenTable("T");
    for (const char* index : {"", "PK", "BY_N", "BY_TEXT"}) {
      driver.UseIndex(index);
      walks.push_back(driver.WalkWith<std::string>(
          [&] {
            return std::to_string(driver.IntegerAt(0)) + "|" + std::to_string(driver.IntegerAt(1)) + "|" +
                   driver.StringAt(2);
          },
          true));
    }
  } catch (...) {
    if (driver.table != nullptr) driver.CloseAll();
    throw;
  }
  driver.CloseAll();
  return walks;
}

void CreateTable(const std::string& file, const std::string& password) {
  TDUDDiskDatabaseSettings settings;
  settings.Password = password;
  settings.PageSize = kPageSize;
  settings.FileFormat = testing::kQuickSealed;
  TDUDDiskDatabaseData database(file, settings);
  database.CreateDatabase();
  database.Pages().SetDurable(false);
  testing::TableDriver driver(database);
  driver.Create("T",
                testing::Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("N", aftInteger),
                               TDUDFieldDef("TEXT", aftString, 30)}),
                {},
                testing::Indexes({Index("PK", {{"ID"}}, true, true), Index("BY_N", {{"N"}}),
                                  Index("BY_TEXT", {{"TEXT"}})}));
  for (int i = 0; i < kRows; ++i) {
    const std::string text = "regel " + std::to_string(i * 7919 % 1000);
    driver.Post([&](uint8_t* record) {
      driver.SetInteger(record, 1, (i * 37) % 101);
      SetFieldData(2, driver.Fields(), text.c_str(), record);
    });
  }
  driver.CloseAll();
}

// One random change of the kind the seed picks: bytes changed, a page zeroed, or the file cut.
void Damage(std::vector<uint8_t>& file, std::mt19937& random) {
  switch (random() % 3) {
    case 0:
      for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n)
        file[random() % file.size()] ^= static_cast<uint8_t>(1 + random() % 255);
      break;
    case 1: {
      const size_t pages = (file.size() - 380) / kPageSize;
      std::fill_n(file.begin() + 380 + static_cast<ptrdiff_t>(random() % pages * kPageSize), kPageSize, 0);
      break;
    }
    default:
      file.erase(file.begin() + static_cast<ptrdiff_t>(random() % file.size()), file.end());
  }
}

class SealedFileDamage : public ::testing::TestWithParam<const char*> {};

TEST_P(SealedFileDamage, EveryCopyReadsBackExactlyOrRaisesAnEngineError) {
  testing::ScratchDirectory dir;
  const std::string name = dir.File("damaged.dud");
  const std::string password = GetParam();
  CreateTable(name, password);
  const std::vector<uint8_t> intact = testing::FileBytes(name);
  const auto expected = WalkEverything(name, password);
  ASSERT_EQ(expected.size(), 4u);
  ASSERT_EQ(expected[0].size(), static_cast<size_t>(kRows));

  std::mt19937 random(23);
  int refused = 0;
  for (int copy = 0; copy < kCopies; ++copy) {
    std::vector<uint8_t> file = intact;
    Damage(file, random);
    testing::WriteFileBytes(name, file);
    try {
      EXPECT_EQ(WalkEverything(name, password), expected) << "copy " << copy;
    } catch (const EDUDException& e) {
      EXPECT_GT(e.NativeError(), 0) << e.what();
      ++refused;
    }
  }
  // Damage that changes nothing a walk reads (free space, the unsealed data of direct-access
  // pages) reads back whole; most damage must have been noticed.
  EXPECT_GT(refused, kCopies / 2);
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, SealedFileDamage, ::testing::Values("", "geheim"));

}  // namespace
}  // namespace dud
