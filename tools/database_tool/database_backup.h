// A consistent copy of a database file while programs may be working in it.
//
// The file is opened multi-user when it can be, and every table is then read-locked (one that
// cannot be opened, being damaged, cannot be written either and is copied as it is), which keeps
// the posts and commits of other multi-user sessions out; a file that a single-user program (the
// till) holds is opened single-user, which the engine makes read-only. In both modes the copy is
// then made under the file's database lock, the byte lock every commit holds while it writes:
// the bytes copied are exactly the file as its last commit left it. Pages other sessions have
// allocated but not committed may show as used in the copy's maps; no table refers to them.
//
// The copy is written beside its destination as "<COPY>.tmp", made durable, and then renamed, so
// a copy that breaks off never passes for a backup. It keeps the file's password.
#pragma once

#include <string>

#include "engine/dataset/database.h"

namespace database_tool {

// Copies the (closed) database's file to `copyName`, replacing a file of that name. Raises
// std::runtime_error or the engine's error when the copy cannot be made; the destination is then
// left as it was.
void BackupDatabase(dud::TDUDDatabase& database, const std::string& copyName);

}  // namespace database_tool
