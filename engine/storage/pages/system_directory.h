// The system directory: a transacted internal file of page type 4 that always starts at page 2,
// holding 5-byte entries {kind (1), start page (int32)}: kind 1 is the table list, kind 2 the
// active-sessions file, kind 3 the view list (present once the file has held a view).
#pragma once

#include <map>

#include "engine/storage/pages/transacted_file.h"

namespace dud {

class TDUDSystemDirectory {
 public:
  static constexpr int32_t kPageNo = 2;
  static constexpr uint8_t kTableList = 1;
  static constexpr uint8_t kActiveSessions = 2;
  static constexpr uint8_t kViewList = 3;

  explicit TDUDSystemDirectory(TDUDPageManager& pages) : file_(pages, ptFileSystemDirectory) {}

  // Creates the directory; it must land on page 2 (30392 otherwise).
  void Create(int32_t sessionID);
  void Open(int32_t sessionID);
  void Close();
  // The start page of the kind, -1 when the directory has none.
  int32_t Get(uint8_t kind) const;
  void Set(uint8_t kind, int32_t startPageNo) { entries_[kind] = startPageNo; }
  void Write(int32_t sessionID);

 private:
  TDUDTransactedFile file_;
  std::map<uint8_t, int32_t> entries_;
};

}  // namespace dud
