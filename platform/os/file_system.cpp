/*
 * Answers questions about files by name through stat, access and chmod, and deletes, renames or
 * links them. After a rename or link, the directory holding the new name is synced, so the name
 * survives a power loss. Rename, link and directory sync first ask the fault hook, and a fault
 * makes them fail before anything changes.
 */
#include "platform/os/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/os/file_faults.h"

namespace os {
namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// A directory counts as absent, as does any path whose stat fails, so the callers below all answer
// false for it.
bool StatFile(const std::string& name, struct stat& status) {
  return stat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

}  // namespace

bool FileExists(std::string_view name) {
  struct stat status;
  return StatFile(std::string(name), status);
}

bool IsFileReadOnly(std::string_view name) {
  std::string path(name);
  struct stat status;
  if (!StatFile(path, status)) return false;
  // Read-only when no write bit is set at all, or when access() refuses writing for any reason but
  // ENOENT (the file vanished after stat), such as EROFS on a read-only mount.
  return (status.st_mode & kWriteBits) == 0 || (access(path.c_str(), W_OK) != 0 && errno != ENOENT);
}

bool SetFileReadOnly(std::string_view name, bool readOnly) {
  std::string path(name);
  struct stat status;
  if (!StatFile(path, status)) return false;
  // Masks off st_mode's file-type bits, which chmod does not take. For example, 0666 made
  // read-only becomes 0444, and made writable again becomes 0644: only the owner's write bit
  // returns.
  mode_t mode = status.st_mode & 07777;
  mode = readOnly ? mode & ~kWriteBits : mode | S_IWUSR;
  return chmod(path.c_str(), mode) == 0;
}

bool DeleteFile(std::string_view name) {
  return unlink(std::string(name).c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
  const std::string target(to);
  // A fault here fails the rename before it is tried, so both names stay as they were.
  if (FaultFor(FileChange::Rename, std::string(from), 0, 0).error != 0) return false;
  if (rename(std::string(from).c_str(), target.c_str()) != 0) return false;
  // A rename lives in the directory: until the directory is on disk, a power loss may bring back
  // the old names.
  return SyncDirectoryOf(target);
}

bool LinkFile(std::string_view existing, std::string_view newName) {
  const std::string target(newName);
  if (FaultFor(FileChange::Link, std::string(existing), 0, 0).error != 0) return false;
  if (link(std::string(existing).c_str(), target.c_str()) != 0) return false;
  return SyncDirectoryOf(target);
}

bool SyncDirectoryOf(std::string_view fileName) {
  const std::filesystem::path directory = std::filesystem::path(fileName).parent_path();
  // A bare file name has an empty parent path, which stands for the current directory.
  const std::string path = directory.empty() ? "." : directory.string();
  if (FaultFor(FileChange::SyncDirectory, path, 0, 0).error != 0) return false;
  // O_DIRECTORY makes the open fail when the path is not a directory; read-only access is enough
  // for fsync.
  const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = fsync(descriptor) == 0;
  // The descriptor is closed whether or not the sync succeeded, and a failing close does not
  // change the answer.
  close(descriptor);
  return synced;
}

}  // namespace os
