// The bytes of a page list: held in memory until they grow past 100,000 bytes, then in an
// unnamed temporary file that disappears with the stream (or with the process). Every read and
// write takes the stream's one lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/os/file.h"

namespace print {

class TPageStream {
 public:
  static constexpr uint64_t kMemoryLimit = 100000;

  TPageStream() = default;
  TPageStream(const TPageStream&) = delete;
  TPageStream& operator=(const TPageStream&) = delete;

  uint64_t Size() const;
  // Writes at `offset`, growing the stream as needed (a gap reads as zeros).
  void WriteAt(uint64_t offset, std::span<const uint8_t> data);
  void Append(std::span<const uint8_t> data);
  // Reads exactly `buffer.size()` bytes; raises std::out_of_range past the end.
  void ReadAt(uint64_t offset, std::span<uint8_t> buffer) const;
  std::vector<uint8_t> ReadAt(uint64_t offset, std::size_t count) const;

  // Whether the bytes have moved to the temporary file, and its (already removed) name.
  bool InFile() const;
  std::string FileName() const;

 private:
  void MoveToFile();

  mutable std::recursive_mutex lock_;
  std::vector<uint8_t> memory_;
  std::unique_ptr<os::File> file_;
  uint64_t size_ = 0;
};

}  // namespace print
