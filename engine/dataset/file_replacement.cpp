#include "engine/dataset/file_replacement.h"

#include <filesystem>
#include <system_error>

#include "engine/core/errors.h"
#include "platform/os/file.h"
#include "platform/os/file_system.h"

namespace dud {
namespace {

void MakeDurable(const std::string& copyName) {
  os::File copy;
  copy.Open(copyName, os::FileAccess::ReadWrite, os::FileShare::Exclusive);
  copy.Flush();
  copy.Close();
}

void RenameOver(const std::string& copyName, const std::string& fileName) {
  if (!os::RenameFile(copyName, fileName)) RaiseError(30956, copyName, fileName);
}

// Takes the backup name away again while it is still a second name of the file itself: the file's
// later changes would show through it.
void DropBackupName(const std::string& fileName, const std::string& backupName) {
  std::error_code error;
  if (std::filesystem::equivalent(fileName, backupName, error)) os::DeleteFile(backupName);
}

}  // namespace

void ReplaceFileByCopy(const std::string& copyName, const std::string& fileName) {
  MakeDurable(copyName);
  os::File original;
  original.Open(fileName, os::FileAccess::ReadWrite, os::FileShare::Exclusive);
  RenameOver(copyName, fileName);
}

void ReplaceHeldFileKeepingBackup(const std::string& copyName, const std::string& fileName,
                                  const std::string& backupName) {
  MakeDurable(copyName);
  if (!os::LinkFile(fileName, backupName)) {
    // The link may exist with its directory not synced.
    DropBackupName(fileName, backupName);
    RaiseError(31063, fileName, backupName);
  }
  try {
    RenameOver(copyName, fileName);
  } catch (...) {
    // Once the copy has the name (the rename happened, its directory sync failed), the backup is
    // the only name of the old contents and stays.
    DropBackupName(fileName, backupName);
    throw;
  }
}

std::string FreeBackupName(const std::string& fileName) {
  std::string name = fileName + ".bak";
  for (int n = 1; os::FileExists(name); ++n) name = fileName + ".bak." + std::to_string(n);
  return name;
}

}  // namespace dud
