// Replacing a database file by a finished copy of it (a repair, a new password): the copy is put
// on disk and then takes the file's name in one rename.
#pragma once

#include <string>

namespace dud {

// Gives the copy the file's name once the copy is on disk. The file is held exclusively up to the
// rename, so nobody can open it in between and go on working in a file that has lost its name.
// Raises when either is in use or the rename fails (30956); the file is then unchanged.
void ReplaceFileByCopy(const std::string& copyName, const std::string& fileName);

// As ReplaceFileByCopy, for a file the caller holds exclusively until this returns, and keeping
// the file's contents under `backupName` (a second name of the same file, given before the rename,
// so that at every moment the file's name holds one whole database). 31063 when the backup name
// cannot be given, 30956 when the rename fails; the file is then unchanged and has no backup.
void ReplaceHeldFileKeepingBackup(const std::string& copyName, const std::string& fileName,
                                  const std::string& backupName);

// The first of "<file>.bak", "<file>.bak.1", "<file>.bak.2", ... that names no file.
std::string FreeBackupName(const std::string& fileName);

}  // namespace dud
