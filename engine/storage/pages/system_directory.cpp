/*
 * Keeps the directory's map of kind to start page in memory and moves it to and from a transacted
 * internal file as packed 5-byte records: Open loads the map, Set edits it, and Write serialises
 * it back through the session.
 */
#include "engine/storage/pages/system_directory.h"

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"

namespace dud {

void TDUDSystemDirectory::Create(int32_t sessionID) {
  const int32_t start = file_.Create(sessionID);
  if (start != kPageNo) RaiseError(30392, kPageNo, start);
  entries_.clear();
}

void TDUDSystemDirectory::Open(int32_t sessionID) {
  file_.Open(kPageNo);
  const std::vector<uint8_t> content = file_.Read(sessionID);
  entries_.clear();
  // Entries are taken 5 bytes at a time; a trailing fragment shorter than 5 bytes is skipped, and
  // a repeated kind keeps the later start page.
  for (size_t at = 0; at + 5 <= content.size(); at += 5) entries_[content[at]] = LoadLE<int32_t>(content.data() + at + 1);
}

void TDUDSystemDirectory::Close() {
  file_.Close();
  entries_.clear();
}

int32_t TDUDSystemDirectory::Get(uint8_t kind) const {
  auto it = entries_.find(kind);
  return it == entries_.end() ? -1 : it->second;
}

void TDUDSystemDirectory::Write(int32_t sessionID) {
  std::vector<uint8_t> content;
  for (const auto& [kind, start] : entries_) {
    content.push_back(kind);
    content.resize(content.size() + 4);
    StoreLE<int32_t>(content.data() + content.size() - 4, start);
  }
  file_.Write(sessionID, content);
}

}  // namespace dud
