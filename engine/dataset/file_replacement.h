// Replacing a database file by a finished copy of it (a repair, a new password): the copy is put
// on disk and then takes the file's name in one rename.
#pragma once

#include <string>

namespace dud {

// Gives the copy the file's name once the copy is on disk. The file is held exclusively up to the
// rename, so nobody can open it in between and go on working in a file that has lost its name.
// Raises when either is in use or the rename fails (30956); the file is then unchanged.
void ReplaceFileByCopy(const std::string& copyName, const std::string& fileName);

}  // namespace dud
