// Memory figures of the machine.
#pragma once

#include <cstdint>

namespace os {

// Bytes of physical memory available to new allocations without swapping: the kernel's
// estimate (MemAvailable), which counts reclaimable caches, or the free pages where the kernel
// gives no estimate.
uint64_t AvailablePhysicalMemory();

}  // namespace os
