// A seam through which tests make file changes fail, stop half-way or end the process at a chosen
// moment: every open, read, write, size change and sync of an os::File, every rename, every new
// link and every directory sync asks the installed hook first. Without a hook (the normal case)
// nothing changes and the cost is one load.
// The hook is process-wide and not synchronised: install it before the files are used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace os {

enum class FileChange { Open, Read, Write, SetSize, Sync, SyncDirectory, Rename, Link };

struct FileFault {
  // 0: the change goes ahead. Otherwise it fails with this error number, after `bytesBefore`
  // bytes of a write reached the file (a torn write).
  int error = 0;
  size_t bytesBefore = 0;
};

// `name` is the file's (for SyncDirectory the directory's, for Rename and Link the source's); `offset` and
// `count` describe a read or write, or the new size as `offset`. A read fails whole: `bytesBefore`
// only tears writes.
using FileFaultHook =
    std::function<FileFault(FileChange change, const std::string& name, uint64_t offset, size_t count)>;

// Installs the hook; an empty one removes it.
void SetFileFaultHook(FileFaultHook hook);
// What the hook decides about a change (no fault without a hook).
FileFault FaultFor(FileChange change, const std::string& name, uint64_t offset, size_t count);

}  // namespace os
