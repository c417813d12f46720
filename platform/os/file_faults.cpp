/*
 * Holds one process-wide fault hook and asks it about each file change, answering with no fault
 * when none is installed.
 */
#include "platform/os/file_faults.h"

#include <utility>

namespace os {
namespace {

FileFaultHook& InstalledHook() {
  // A function-local static exists on first use, whatever order the statics of other files start
  // in.
  static FileFaultHook hook;
  return hook;
}

}  // namespace

void SetFileFaultHook(FileFaultHook hook) {
  InstalledHook() = std::move(hook);
}

FileFault FaultFor(FileChange change, const std::string& name, uint64_t offset, size_t count) {
  const FileFaultHook& hook = InstalledHook();
  return hook ? hook(change, name, offset, count) : FileFault{};
}

}  // namespace os
