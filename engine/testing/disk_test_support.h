// Helpers of the database-file tests: a scratch directory, whole-file bytes, the code a failing
// action raises, and an integrity walk of a database's free-space maps.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/storage/pages/disk_page_manager.h"
#include "engine/testing/error_capture.h"
#include "platform/os/temporary_files.h"

namespace dud::testing {

// Files of version 4.9, for the tests of its layout and of damage it does not detect itself.
inline const TDUDFileFormat kVersion49{.Sealed = false};
// The sealed format with few key derivation rounds, so that encrypted test files open quickly.
inline const TDUDFileFormat kQuickSealed{.Sealed = true, .KeyDerivationRounds = 1000};

class ScratchDirectory {
 public:
  // `inMemory`: on a memory file system when the machine has one (/dev/shm), for tests that run
  // an operation hundreds of times under injected faults: its syncs then cost nothing, and what
  // they test is the engine's answer to failures, not the disk.
  explicit ScratchDirectory(bool inMemory = false) {
    std::error_code error;
    const bool memory =
        inMemory && std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0;
    const std::string parent = memory ? std::string("/dev/shm") : os::TemporaryDirectory();
    std::string pattern = parent + "/zavro-disk-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What opening a database file reported.
struct OpenResult {
  bool multiUser = false;
  bool needsRepair = false;
  bool readOnly = false;
};

inline OpenResult Open(TDUDDiskPageManager& manager, const std::string& name,
                       const std::string& password = "", bool multiUser = false, bool readOnly = false) {
  OpenResult result{multiUser, false, readOnly};
  manager.OpenDatabaseFile(name, password, 0, result.multiUser, false, result.needsRepair, result.readOnly);
  return result;
}


// Checks the maps of an open database against the ordinary pages that should be in use: every
// map page and exactly those pages marked used, every extent's value right, the header's counts
// and the file size matching. Returns the first disagreement, or nothing.
inline std::string IntegrityProblem(TDUDDiskPageManager& manager, const std::set<int32_t>& usedPages) {
  TDUDFreeSpaceMap& map = manager.FreeSpaceMap();
  const int32_t total = manager.GetTotalPageCount();
  int32_t highest = -1;
  for (int32_t n = 0; n < total; ++n) {
    bool shouldBeUsed = map.IsMapPage(n) || usedPages.count(n) > 0;
    if (map.IsPageUsed(n) != shouldBeUsed) return "page " + std::to_string(n) + " marked wrongly";
    if (!map.IsMapPage(n) && shouldBeUsed) highest = n;
  }
  for (int32_t n : usedPages)
    if (n >= total) return "used page " + std::to_string(n) + " outside the file";
  const int32_t e = map.PagesPerExtent();
  for (int64_t x = 0; x * e < total; ++x) {
    bool full = (x + 1) * e <= total;
    for (int64_t n = x * e; full && n < (x + 1) * e; ++n) full = map.IsPageUsed(static_cast<int32_t>(n));
    // Extents no page of which changed since the file grew are still 0: not full either.
    uint8_t value = map.ExtentValue(x);
    if (full ? value != 3 : value != 1 && value != 0) return "extent " + std::to_string(x) + " has a wrong value";
  }
  if (manager.Header().highestUsedPage != highest) return "highest used page is wrong";
  if (manager.Header().totalPageCount != total) return "header total is wrong";
  if (total > 0 && map.IsMapPage(total - 1)) return "the last page is a map page";
  if (std::filesystem::file_size(manager.FileName()) != PageOffset(manager.BaseOffset(), manager.PageSize(), total))
    return "the file size does not match the page count";
  return {};
}

}  // namespace dud::testing
