/*
 * Starts every temporary stream as a memory stream. Once a write or a SetSize would take it past
 * kSpillThreshold, it copies the bytes to a new temporary file stream, carries the position over
 * and drops the memory stream. From then on every call goes to the file.
 */
#include "engine/storage/streams/temporary_stream.h"

#include <algorithm>

#include "engine/core/errors.h"

namespace dud {

TDUDTemporaryStream::TDUDTemporaryStream(bool inMemory)
    : keepInMemory_(inMemory), memory_(std::make_unique<TDUDMemoryStream>()) {}

void TDUDTemporaryStream::SpillBeyond(int64_t size) {
  // Does nothing once the stream is in its file, when kept in memory, or when the size stays at or
  // below the threshold.
  if (!memory_ || keepInMemory_ || size <= kSpillThreshold) return;
  auto file = TDUDFileStream::CreateTemporary();
  const int64_t total = memory_->Size();
  for (int64_t done = 0; done < total;) {
    const int64_t chunk = std::min<int64_t>(kDefaultCopyBlockSize, total - done);
    const int64_t written = file->Write(memory_->Memory() + done, chunk);
    // A short write to the file raises 10500 with the file's position and size.
    if (written != chunk) RaiseError(10500, file->Position(), file->Size(), kDefaultCopyBlockSize, written);
    done += chunk;
  }
  file->SetPosition(memory_->Position());
  file_ = std::move(file);
  memory_.reset();
}

int64_t TDUDTemporaryStream::Write(const void* buffer, int64_t count) {
  // The check uses the current size plus the count, not the end of this write.
  if (count > 0 && memory_) SpillBeyond(memory_->Size() + count);
  return Current().Write(buffer, count);
}

void TDUDTemporaryStream::SetSize(int64_t size) {
  SpillBeyond(size);
  Current().SetSize(size);
}

}  // namespace dud
