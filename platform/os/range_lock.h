// Non-blocking byte-range locks owned by an open file description (Linux OFD locks). Unlike the
// classic per-process record locks, these belong to one open() of the file: two descriptors of
// the same process opened separately conflict, a forked child sees the parent's locks, and
// closing some other descriptor of the same file never drops them.
#pragma once

#include <cstdint>

namespace os {

enum class LockKind { Shared, Exclusive };

// Each returns 0 or the error number. A lock held elsewhere is reported as EAGAIN.
int TryLockRange(int fd, uint64_t offset, uint64_t length, LockKind kind);
int UnlockRange(int fd, uint64_t offset, uint64_t length);
// Sets `held` when another open file description holds a lock that conflicts with a lock of
// the given kind on the range.
int TestRangeLock(int fd, uint64_t offset, uint64_t length, LockKind kind, bool& held);

}  // namespace os
