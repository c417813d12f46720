/*
 * Stores the bytes of a page list. Writes go into a vector until one of them would end past
 * kMemoryLimit; from then on MoveToFile has copied everything into a temporary os::File, and all
 * further reads and writes go there. `size_` is the logical length and only grows. The lock is
 * recursive because Append and the vector-returning ReadAt call the other locked methods while
 * holding it.
 */
#include "platform/print/page_stream.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace print {
namespace {

// The error code comes from the os::IoResult of the failed call.
[[noreturn]] void RaiseShortTransfer(const char* operation, const os::IoResult& result) {
  throw std::runtime_error(std::string("page list: temporary file ") + operation + " failed (error " +
                           std::to_string(result.error) + ")");
}

}  // namespace

uint64_t TPageStream::Size() const {
  std::lock_guard guard(lock_);
  return size_;
}

void TPageStream::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  std::lock_guard guard(lock_);
  const uint64_t end = offset + data.size();
  // The switch happens only when a write would end past the limit, so exactly 100,000 bytes stay
  // in memory.
  if (!file_ && end > kMemoryLimit) MoveToFile();
  if (file_) {
    const os::IoResult result = file_->WriteAt(offset, data);
    if (result.transferred != data.size()) RaiseShortTransfer("write", result);
  } else {
    // Resizing zero-fills any gap between the old end and `offset`.
    if (end > memory_.size()) memory_.resize(end);
    std::copy(data.begin(), data.end(), memory_.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  // Rewriting bytes inside the stream never shrinks it.
  if (end > size_) size_ = end;
}

void TPageStream::Append(std::span<const uint8_t> data) {
  std::lock_guard guard(lock_);
  // Reading size_ and writing happen under one hold of the lock, so two concurrent appends cannot
  // both land at the same offset.
  WriteAt(size_, data);
}

void TPageStream::ReadAt(uint64_t offset, std::span<uint8_t> buffer) const {
  std::lock_guard guard(lock_);
  // The second test runs only when offset ≤ size_, so the subtraction cannot wrap. For example,
  // with size 10 and offset 5, 6 bytes fail because 6 > 5.
  if (offset > size_ || buffer.size() > size_ - offset) throw std::out_of_range("page list: read past its end");
  if (file_) {
    const os::IoResult result = file_->ReadAt(offset, buffer);
    if (result.transferred != buffer.size()) RaiseShortTransfer("read", result);
  } else {
    std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(offset), buffer.size(), buffer.begin());
  }
}

std::vector<uint8_t> TPageStream::ReadAt(uint64_t offset, std::size_t count) const {
  std::vector<uint8_t> bytes(count);
  ReadAt(offset, std::span<uint8_t>(bytes));
  return bytes;
}

bool TPageStream::InFile() const {
  std::lock_guard guard(lock_);
  return file_ != nullptr;
}

std::string TPageStream::FileName() const {
  std::lock_guard guard(lock_);
  return file_ ? file_->Name() : std::string();
}

// Called with the lock already held. `file_` is set only after the whole copy has been written, so
// a failed write leaves the stream in memory and intact.
void TPageStream::MoveToFile() {
  auto file = std::make_unique<os::File>();
  file->CreateTemporary();
  const os::IoResult result = file->WriteAt(0, memory_);
  if (result.transferred != memory_.size()) RaiseShortTransfer("write", result);
  file_ = std::move(file);
  // Drops the in-memory copy; from here on `file_` holds the bytes.
  memory_ = {};
}

}  // namespace print
