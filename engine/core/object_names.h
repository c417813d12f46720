// The names a new table, field or index may take. A stored name keeps at most 255 Windows-1252
// characters, so a new name has 1 to 255 characters (a longer one would be cut, and two names
// alike in their first 255 characters would become one), none of them a control character (NUL
// among them, which would end the stored name early). A table name is also a file name part of
// the engine's internal files, so it has no path separator ('/' or '\') either.
#pragma once

#include <string_view>

namespace dud {

// Raises 30997 naming the offending name unless `name` (UTF-8) may be given to a new table.
void CheckNewTableName(std::string_view name);
// Raises 30998 naming the kind ("field", "index") and the offending name unless `name` (UTF-8)
// may be given to a new field or index.
void CheckNewObjectName(std::string_view kind, std::string_view name);

}  // namespace dud
