// Reads of a file served from a shared, read-only mapping of it instead of one system call each:
// a read that the page cache can answer then costs a copy and no trip into the kernel.
//
// The mapping shares the system's cache of the file, so it shows what every opener wrote, exactly
// as a system read would. It serves bytes within the size of the file as this object knows it (the
// size when reading through it started, moved by the owner's own writes and size changes); bytes
// beyond, which another opener may have added, are left to the system read. A copy that faults
// (another opener shrank the file, or the medium failed) is caught: it reports failure and the
// mapping is dropped for good, so that the caller's system read reports what really happened.
#pragma once

#include <cstdint>
#include <span>

namespace os {

class MappedReads {
 public:
  MappedReads() = default;
  MappedReads(const MappedReads&) = delete;
  MappedReads& operator=(const MappedReads&) = delete;
  MappedReads(MappedReads&& other) noexcept;
  MappedReads& operator=(MappedReads&& other) noexcept;
  ~MappedReads();

  // Starts serving reads of the open descriptor `fd`, whose size is `size`.
  void Start(int fd, uint64_t size);
  void Stop();
  bool Active() const { return fd_ >= 0; }

  // Fills `buffer` with the bytes at `offset` when they lie within the known size. False, with
  // the buffer's contents undefined, when they do not, when the system refuses to map them, or
  // when the copy faulted; the last two stop the mapping for good.
  bool Copy(uint64_t offset, std::span<uint8_t> buffer);

  // The owner wrote up to `end`, or set the size to `size`.
  void NoteWritten(uint64_t end) {
    if (end > size_) size_ = end;
  }
  void NoteSize(uint64_t size) { size_ = size; }

 private:
  bool Cover(uint64_t end);
  void Unmap();

  int fd_ = -1;
  uint64_t size_ = 0;
  uint8_t* base_ = nullptr;
  size_t length_ = 0;
};

}  // namespace os
