// Checking a database file for damage without changing it. Two walks:
//   pages   every page the free-space maps mark used must read, carry the page signature and a
//           known page type (an encrypted page must also decrypt to its checksum);
//   tables  every table must open; every record must read, with every field, BLOBs and memos
//           included (a compressed BLOB checks its blocks' CRCs as it inflates); and every index
//           must list exactly the table's records, each once.
// Each finding is one line of text naming the page, table, record or index.
#pragma once

#include <string>
#include <vector>

#include "engine/dataset/database.h"

namespace database_tool {

struct CheckReport {
  // Whether another program had the file open, so that a copy of it was walked.
  bool walkedCopy = false;
  std::vector<std::string> tables;
  std::vector<std::string> problems;
};

// Checks the database, which must be closed; it is opened for the walk and closed again. A file
// another program works in is walked in a consistent copy in the temporary directory
// (database_backup.h): this process's view of the file itself could meet the pages of a commit
// half-way and take them for damage.
CheckReport CheckDatabase(dud::TDUDDatabase& database);

}  // namespace database_tool
