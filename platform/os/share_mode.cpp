/*
 * Registers an opener's access and share mode in the byte scheme of share_mode.h. The access and
 * share values become four claims; CheckAndTake tests every byte that conflicts with them before
 * taking any of its own, so an opener refused with EBUSY takes nothing. AcquireShareMode runs that
 * under an exclusive flock on the descriptor, so concurrent openers cannot interleave their checks
 * and takes.
 */
#include "platform/os/share_mode.h"

#include <sys/file.h>

#include <cerrno>

#include "platform/os/range_lock.h"

namespace os {
namespace {

enum ShareByte : uint64_t { kReading = 0, kWriting = 1, kDenyingRead = 2, kDenyingWrite = 3 };

struct Claims {
  bool reads, writes, deniesRead, deniesWrite;
};

// Any access but Write counts as reading and any but Read as writing; Exclusive denies both, and
// every share except DenyNone denies writing.
Claims ClaimsOf(FileAccess access, FileShare share) {
  return {access != FileAccess::Write, access != FileAccess::Read, share == FileShare::Exclusive,
          share != FileShare::DenyNone};
}

int Flock(int fd, int operation) {
  while (flock(fd, operation) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Whether any other opener holds the byte (any holder conflicts with an exclusive test lock).
int Held(int fd, ShareByte byte, bool& held) {
  return TestRangeLock(fd, kShareLockBase + byte, 1, LockKind::Exclusive, held);
}

int CheckAndTake(int fd, const Claims& mine) {
  const struct {
    bool needed;
    ShareByte blocker;
  } checks[] = {{mine.reads, kDenyingRead},
                {mine.writes, kDenyingWrite},
                {mine.deniesRead, kReading},
                {mine.deniesWrite, kWriting}};
  for (const auto& check : checks) {
    if (!check.needed) continue;
    bool held = false;
    if (int error = Held(fd, check.blocker, held)) return error;
    if (held) return EBUSY;
  }
  const struct {
    bool claimed;
    ShareByte byte;
  } takes[] = {{mine.reads, kReading},
               {mine.writes, kWriting},
               {mine.deniesRead, kDenyingRead},
               {mine.deniesWrite, kDenyingWrite}};
  for (const auto& take : takes) {
    if (!take.claimed) continue;
    // A conflict here would mean someone took the byte exclusively, which no opener does.
    if (int error = TryLockRange(fd, kShareLockBase + take.byte, 1, LockKind::Shared)) return error;
  }
  return 0;
}

}  // namespace

int AcquireShareMode(int fd, FileAccess access, FileShare share) {
  if (int error = Flock(fd, LOCK_EX)) return error;
  int error = CheckAndTake(fd, ClaimsOf(access, share));
  int unlockError = Flock(fd, LOCK_UN);
  // The unlock runs even after a failed check, and the check's error is reported ahead of an
  // unlock error.
  return error ? error : unlockError;
}

}  // namespace os
