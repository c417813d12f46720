// Share modes on Linux. The kernel has no mandatory sharing, so every opener announces what it
// does and what it denies with shared open-file-description locks on four bytes at the very top
// of the offset range, where no data or engine lock ever lies:
//   kShareLockBase + 0  held by every opener that reads
//   kShareLockBase + 1  held by every opener that writes
//   kShareLockBase + 2  held by every opener that denies reading (exclusive)
//   kShareLockBase + 3  held by every opener that denies writing (exclusive, deny write)
// A new opener checks the bytes that conflict with its wishes and then takes its own; an
// exclusive flock() on the descriptor (independent of byte-range locks on local file systems)
// makes check-and-take one step between concurrent openers. The locks vanish with the open
// file description, so a crashed process leaves no stale sharing behind.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/os/file_modes.h"

namespace os {

constexpr uint64_t kShareLockCount = 4;
constexpr uint64_t kShareLockBase = std::numeric_limits<int64_t>::max() - kShareLockCount + 1;

// Registers the descriptor's access and share mode; 0, EBUSY when another opener's modes
// conflict, or the error number of a failure.
int AcquireShareMode(int fd, FileAccess access, FileShare share);

}  // namespace os
