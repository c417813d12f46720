/*
 * Keeps the table list in memory as a vector of entries that mirrors one transacted file. Open
 * reads the whole file and decodes each 272-byte slot. Add, Remove and Rename change only the
 * vector, and Write encodes every entry again and replaces the file's content, so a change reaches
 * the file only when the caller calls Write. Every lookup goes through IndexOf, which compares
 * names in their stored form (cut to 255 characters, in Windows-1252).
 */
#include "engine/storage/tables/table_list.h"

#include <cstring>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/core/value_encoding.h"
#include "platform/os/code_page.h"

namespace dud {
namespace {

// The stored form of a name: Windows-1252, at most 255 characters, back in UTF-8 for comparing.
std::string StoredName(const std::string& name) {
  // Windows-1252 uses one byte per character, so the cut to 255 bytes is also a cut to 255
  // characters; two names that agree in their first 255 characters count as the same name.
  std::string stored = os::Utf8ToWin1252(name);
  if (stored.size() > 255) stored.resize(255);
  return stored;
}

}  // namespace

void TDUDTableList::Open(int32_t sessionID, int32_t startPageNo) {
  file_.Open(startPageNo);
  const std::vector<uint8_t> content = file_.Read(sessionID);
  entries_.clear();
  // Entry i starts at byte i*272, so the third entry starts at 544. A trailing piece shorter than
  // 272 bytes is skipped, and an empty file gives an empty list.
  for (size_t at = 0; at + kEntrySize <= content.size(); at += kEntrySize) {
    const uint8_t* entry = content.data() + at;
    TDUDTableListEntry e;
    // Byte 0 holds the name's length, so at most 255 name bytes follow it; the four int32 fields
    // start at offset 256 whatever the name's length.
    e.Name = os::Win1252ToUtf8(std::string(reinterpret_cast<const char*>(entry + 1), entry[0]));
    e.ObjectID = LoadLE<int32_t>(entry + 256);
    e.MetadataPageNo = LoadLE<int32_t>(entry + 260);
    e.CountersPageNo = LoadLE<int32_t>(entry + 264);
    e.LocksPageNo = LoadLE<int32_t>(entry + 268);
    entries_.push_back(std::move(e));
  }
}

void TDUDTableList::Close() {
  file_.Close();
  entries_.clear();
}

int TDUDTableList::IndexOf(std::string_view name) const {
  const std::string stored = StoredName(std::string(name));
  for (size_t i = 0; i < entries_.size(); ++i)
    if (AsciiEqualIgnoringCase(StoredName(entries_[i].Name), stored)) return static_cast<int>(i);
  return -1;
}

const TDUDTableListEntry* TDUDTableList::Find(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)];
}

void TDUDTableList::Add(TDUDTableListEntry entry) {
  // The duplicate check uses the same stored form as IndexOf, so a name that differs from an
  // existing one only beyond character 255 is refused.
  if (IndexOf(entry.Name) >= 0) RaiseError(30395, entry.Name);
  // Keeping the name after the round trip through the stored form makes Entries show what the file
  // will hold after Write.
  entry.Name = os::Win1252ToUtf8(StoredName(entry.Name));
  entries_.push_back(std::move(entry));
}

void TDUDTableList::Remove(std::string_view name) {
  const int i = IndexOf(name);
  if (i < 0) RaiseError(30405, std::string(name));
  entries_.erase(entries_.begin() + i);
}

void TDUDTableList::Rename(std::string_view name, const std::string& newName) {
  const int i = IndexOf(name);
  if (i < 0) RaiseError(30397, std::string(name));
  entries_[static_cast<size_t>(i)].Name = os::Win1252ToUtf8(StoredName(newName));
}

void TDUDTableList::Write(int32_t sessionID) {
  // The buffer starts zero-filled, so the bytes after each name up to offset 256 stay zero.
  std::vector<uint8_t> content(entries_.size() * kEntrySize, 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    uint8_t* entry = content.data() + i * kEntrySize;
    const std::string name = StoredName(entries_[i].Name);
    entry[0] = static_cast<uint8_t>(name.size());
    std::memcpy(entry + 1, name.data(), name.size());
    StoreLE<int32_t>(entry + 256, entries_[i].ObjectID);
    StoreLE<int32_t>(entry + 260, entries_[i].MetadataPageNo);
    StoreLE<int32_t>(entry + 264, entries_[i].CountersPageNo);
    StoreLE<int32_t>(entry + 268, entries_[i].LocksPageNo);
  }
  file_.Write(sessionID, content);
}

}  // namespace dud
