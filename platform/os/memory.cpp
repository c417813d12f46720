#include "platform/os/memory.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <string>

namespace os {

uint64_t AvailablePhysicalMemory() {
  // The line reads "MemAvailable:   <number> kB".
  constexpr std::string_view kKey = "MemAvailable:";
  std::ifstream meminfo("/proc/meminfo");
  for (std::string line; std::getline(meminfo, line);) {
    if (!line.starts_with(kKey)) continue;
    size_t digits = line.find_first_not_of(' ', kKey.size());
    uint64_t kilobytes = 0;
    if (digits != std::string::npos &&
        std::from_chars(line.data() + digits, line.data() + line.size(), kilobytes).ec == std::errc())
      return kilobytes * 1024;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
}

}  // namespace os
