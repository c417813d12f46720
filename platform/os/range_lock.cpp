/*
 * Turns byte ranges into fcntl open-file-description lock requests: Describe builds a struct flock
 * for exactly the given bytes, Control issues a command and repeats it when a signal interrupts
 * it, and the three public calls combine them into the header's error contract.
 */
#include "platform/os/range_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <limits>

namespace os {
namespace {

// Fills a lock description; false when the range is empty or does not fit in a file offset.
bool Describe(uint64_t offset, uint64_t length, short type, struct flock& lock) {
  constexpr uint64_t kMaxOffset = std::numeric_limits<off_t>::max();
  // The last byte, offset + length - 1, must not pass the largest off_t, and this form cannot
  // overflow: offset = max passes with length 1 and fails with length 2.
  if (length == 0 || offset > kMaxOffset || length - 1 > kMaxOffset - offset) return false;
  lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  return true;  // l_pid stays 0, as open-file-description locks require
}

int Control(int fd, int command, struct flock& lock) {
  while (fcntl(fd, command, &lock) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

int TryLockRange(int fd, uint64_t offset, uint64_t length, LockKind kind) {
  struct flock lock;
  if (!Describe(offset, length, kind == LockKind::Shared ? F_RDLCK : F_WRLCK, lock)) return EINVAL;
  int error = Control(fd, F_OFD_SETLK, lock);
  // fcntl may report a conflicting lock as EACCES or as EAGAIN; both become EAGAIN.
  return error == EACCES ? EAGAIN : error;
}

int UnlockRange(int fd, uint64_t offset, uint64_t length) {
  struct flock lock;
  if (!Describe(offset, length, F_UNLCK, lock)) return EINVAL;
  return Control(fd, F_OFD_SETLK, lock);
}

int TestRangeLock(int fd, uint64_t offset, uint64_t length, LockKind kind, bool& held) {
  struct flock lock;
  if (!Describe(offset, length, kind == LockKind::Shared ? F_RDLCK : F_WRLCK, lock)) return EINVAL;
  int error = Control(fd, F_OFD_GETLK, lock);
  // F_OFD_GETLK leaves l_type at F_UNLCK when nothing conflicts, else fills the description with a
  // conflicting lock.
  held = error == 0 && lock.l_type != F_UNLCK;
  return error;
}

}  // namespace os
