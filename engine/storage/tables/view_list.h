// The view list: the definitions of a database file's views, in a transacted internal file whose
// start page the system directory holds under kind 3 (a file without views has no such entry). Its
// pages are of the system directory's page type: they belong to the directory's own records.
//
// Content (little-endian, texts UTF-8 as the SQL layer wrote them):
//   version (1 byte, 1), view count (uint32), then per view:
//   name, query text, column count (uint32) + column names, read-name count (uint32) + names
//   where each text is a uint32 byte count followed by the bytes.
// The whole list is read when the database opens and rewritten after every change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/pages/transacted_file.h"

namespace dud {

struct TDUDViewDefinition {
  std::string Name;
  // The column names given with the view; empty: the query's own column names.
  std::vector<std::string> Columns;
  // The query, as SQL text.
  std::string Text;
  // The tables and views of the same database the query reads, which may not be dropped while
  // the view exists.
  std::vector<std::string> ReadNames;

  bool operator==(const TDUDViewDefinition&) const = default;
};

class TDUDViewList {
 public:
  explicit TDUDViewList(TDUDPageManager& pages);

  int32_t Create(int32_t sessionID) { return file_.Create(sessionID); }
  // Reads the list at the start page; content that does not parse raises 31013.
  std::vector<TDUDViewDefinition> Open(int32_t sessionID, int32_t startPageNo);
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }
  void Write(int32_t sessionID, const std::vector<TDUDViewDefinition>& views);

 private:
  TDUDTransactedFile file_;
};

}  // namespace dud
