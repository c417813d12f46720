#include "engine/dataset/file_replacement.h"

#include "engine/core/errors.h"
#include "platform/os/file.h"
#include "platform/os/file_system.h"

namespace dud {

void ReplaceFileByCopy(const std::string& copyName, const std::string& fileName) {
  os::File copy;
  copy.Open(copyName, os::FileAccess::ReadWrite, os::FileShare::Exclusive);
  copy.Flush();
  copy.Close();
  os::File original;
  original.Open(fileName, os::FileAccess::ReadWrite, os::FileShare::Exclusive);
  if (!os::RenameFile(copyName, fileName)) RaiseError(30956, copyName, fileName);
}

}  // namespace dud
