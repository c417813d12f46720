// The names a new table may take. A table list entry keeps at most 255 Windows-1252 characters,
// and a name is also a file name part of the engine's internal files and of SQL text; so a new
// name has 1 to 255 characters, none of them a control character (NUL among them, which would end
// the stored name early) or a path separator ('/' or '\').
#pragma once

#include <string_view>

namespace dud {

// Raises 30997 naming the offending name unless `name` (UTF-8) may be given to a new table.
void CheckNewTableName(std::string_view name);

}  // namespace dud
