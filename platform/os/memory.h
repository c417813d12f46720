// Memory figures of the machine and of this process.
#pragma once

#include <cstdint>

namespace os {

// Bytes of physical memory available to new allocations without swapping: the kernel's
// estimate (MemAvailable), which counts reclaimable caches, or the free pages where the kernel
// gives no estimate.
uint64_t AvailablePhysicalMemory();

// This process's resident memory now, and at its highest since the process started or since
// ResetPeakResidentMemory (0 where the system does not tell).
uint64_t ResidentMemory();
uint64_t PeakResidentMemory();
// Gives memory freed inside the process back to the system and lets the peak start again from
// the present resident size: what a piece of work needs at most is then its peak minus the size
// before it.
void ResetPeakResidentMemory();

}  // namespace os
