#include "platform/os/memory.h"

#include <malloc.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <string>

namespace os {

namespace {

// The figure of a "<key>   <number> kB" line of a /proc file, in bytes; 0 without one.
uint64_t KilobyteFigure(const char* fileName, std::string_view key) {
  std::ifstream figures(fileName);
  for (std::string line; std::getline(figures, line);) {
    if (!line.starts_with(key)) continue;
    size_t digits = line.find_first_not_of(" \t", key.size());
    uint64_t kilobytes = 0;
    if (digits != std::string::npos &&
        std::from_chars(line.data() + digits, line.data() + line.size(), kilobytes).ec == std::errc())
      return kilobytes * 1024;
  }
  return 0;
}

}  // namespace

uint64_t AvailablePhysicalMemory() {
  if (uint64_t available = KilobyteFigure("/proc/meminfo", "MemAvailable:")) return available;
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
}

uint64_t ResidentMemory() { return KilobyteFigure("/proc/self/status", "VmRSS:"); }

uint64_t PeakResidentMemory() { return KilobyteFigure("/proc/self/status", "VmHWM:"); }

void ResetPeakResidentMemory() {
  malloc_trim(0);
  // Writing 5 there resets the peak (VmHWM) to the present resident size.
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace os
