// A stream that lives in memory until it would grow past 1 MiB and then moves, content and
// position, to an unnamed temporary file that disappears when the stream is destroyed or the
// process ends. Created with the in-memory flag it never leaves memory.
#pragma once

#include <memory>

#include "engine/storage/streams/file_stream.h"
#include "engine/storage/streams/memory_stream.h"

namespace dud {

class TDUDTemporaryStream : public TDUDStream {
 public:
  static constexpr int64_t kSpillThreshold = 1048576;

  explicit TDUDTemporaryStream(bool inMemory);

  int64_t Read(void* buffer, int64_t count) override { return Current().Read(buffer, count); }
  // A write that would take the size past the threshold moves the stream to its file first.
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TDUDSeekOrigin origin) override { return Current().Seek(offset, origin); }
  int64_t Size() override { return Current().Size(); }
  // Growing past the threshold moves the stream to its file too.
  void SetSize(int64_t size) override;

  // Whether the content is in memory now.
  bool IsInMemory() const { return memory_ != nullptr; }

 private:
  TDUDStream& Current() { return memory_ ? static_cast<TDUDStream&>(*memory_) : *file_; }
  void SpillBeyond(int64_t size);

  bool keepInMemory_;
  std::unique_ptr<TDUDMemoryStream> memory_;
  std::unique_ptr<TDUDFileStream> file_;
};

}  // namespace dud
