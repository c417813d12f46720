// The table list: a transacted internal file of page type 6 with one 272-byte entry per table in
// creation order: name (length byte, up to 255 Windows-1252 characters, zero-filled to 256 bytes),
// object id, and the start pages of the table's metadata, counters and locks files (int32 each).
// The whole list is read when the database opens and rewritten after every change.
#pragma once

#include <string>
#include <vector>

#include "engine/storage/pages/transacted_file.h"

namespace dud {

struct TDUDTableListEntry {
  std::string Name;  // UTF-8
  int32_t ObjectID = -1;
  int32_t MetadataPageNo = -1;
  int32_t CountersPageNo = -1;
  int32_t LocksPageNo = -1;
};

class TDUDTableList {
 public:
  static constexpr size_t kEntrySize = 272;

  explicit TDUDTableList(TDUDPageManager& pages) : file_(pages, ptTableList) {}

  int32_t Create(int32_t sessionID) { return file_.Create(sessionID); }
  void Open(int32_t sessionID, int32_t startPageNo);
  void Close();
  int32_t StartPageNo() const { return file_.StartPageNo(); }

  const std::vector<TDUDTableListEntry>& Entries() const { return entries_; }
  // Names compare ignoring case; a name is stored cut to 255 characters.
  const TDUDTableListEntry* Find(std::string_view name) const;
  // Raises 30395 when the name is taken.
  void Add(TDUDTableListEntry entry);
  // Raise 30396 (remove) and 30397 (rename) when the name is unknown.
  void Remove(std::string_view name);
  void Rename(std::string_view name, const std::string& newName);
  void Write(int32_t sessionID);

 private:
  int IndexOf(std::string_view name) const;

  TDUDTransactedFile file_;
  std::vector<TDUDTableListEntry> entries_;
};

}  // namespace dud
