// A file of the engine: created or opened with an access and a share mode, read and written at
// explicit offsets, sized, flushed, and locked by byte ranges. Failures of the operating system
// raise the engine's numbered file errors; reads and writes instead report what they transferred
// and the error number, because their callers decide (with their own codes) what a short or
// failed transfer means.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/file_modes.h"
#include "platform/os/mapped_reads.h"
#include "platform/os/range_lock.h"

namespace os {

struct IoResult {
  size_t transferred = 0;
  int error = 0;  // 0, or the operating system's error number
};

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();  // closes an open file, swallowing errors

  // Creates the file for reading and writing, or empties an existing one (only once its sharing
  // lets this opener in). A file created to be deleted on close loses its name at once, so it is
  // gone when closed or when the process ends, however that happens.
  void Create(std::string_view name, FileShare share, bool deleteOnClose = false);
  // Opens an existing file. A file without any write permission bit (the read-only attribute)
  // refuses write access, even to a privileged user.
  void Open(std::string_view name, FileAccess access, FileShare share);
  // A new, unnamed file in the temporary directory, private to this object and deleted on close.
  void CreateTemporary();
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Name() const { return name_; }

  // Reads until the buffer is full or the end of the file; fewer bytes mean the end was reached.
  IoResult ReadAt(uint64_t offset, std::span<uint8_t> buffer);
  // From now until the file is closed, reads copy from a shared mapping of the file instead of
  // asking the system each time, as far as the file's size is known to this object (see
  // mapped_reads.h); what other openers write is seen all the same. A mapped file's reads change
  // the object, so they need the same serialising as its writes.
  void MapForReading();
  // Writes everything unless an error stops it.
  IoResult WriteAt(uint64_t offset, std::span<const uint8_t> data);
  uint64_t Size();
  void SetSize(uint64_t size);  // truncates or extends with zeros
  void Flush();                 // file data (and the size) durable on disk

  // Non-blocking byte-range locks (see range_lock.h): false when another opener holds a
  // conflicting lock, any other failure raises. A file opened for reading only can hold shared
  // locks only, so an exclusive lock there is taken shared; it still conflicts with every lock
  // a writer holds. Offsets from kShareLockBase upwards are reserved for share modes.
  bool Lock(uint64_t offset, uint64_t length, LockKind kind);
  void Unlock(uint64_t offset, uint64_t length);
  // Whether another opener holds a lock on the range that would conflict with `kind`.
  bool IsRegionLocked(uint64_t offset, uint64_t length, LockKind kind);

 private:
  void OpenDescriptor(std::string_view name, FileAccess access, FileShare share, bool create,
                      bool deleteOnClose);
  void RequireOpen(const char* operation) const;
  void RequireClosed(const char* operation) const;
  void ReleaseDescriptor();

  int fd_ = -1;
  std::string name_;
  FileAccess access_ = FileAccess::Read;
  MappedReads mapped_;
};

}  // namespace os
