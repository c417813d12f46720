/*
 * Chooses the temporary directory and reserves unique file names in it through mkostemp.
 */
#include "platform/os/temporary_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/file_errors.h"

namespace os {

std::string TemporaryDirectory() {
  const char* configured = getenv("TMPDIR");
  struct stat status;
  if (configured && *configured && stat(configured, &status) == 0 && S_ISDIR(status.st_mode)) {
    std::string directory = configured;
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
  }
  return "/tmp";
}

int CreateUniqueFile(std::string& name, int& error) {
  std::string pattern = TemporaryDirectory() + "/" + std::string(kTemporaryPrefix) + "XXXXXX";
  // O_CLOEXEC keeps the descriptor out of programs the process executes.
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  error = fd < 0 ? errno : 0;
  // The name is handed back even on failure, so RaiseCreateFailure can report the path it tried.
  name = pattern;
  return fd;
}

std::string TemporaryFileName() {
  std::string name;
  int error = 0;
  int fd = CreateUniqueFile(name, error);
  if (fd < 0) RaiseCreateFailure(name, error);
  close(fd);
  return name;
}

}  // namespace os
