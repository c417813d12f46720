// A stream held in one block of the engine memory manager. A position beyond the end is allowed:
// reading there gives nothing, writing there zero-fills the gap first.
#pragma once

#include "engine/storage/streams/engine_stream.h"

namespace dud {

class TDUDMemoryStream : public TDUDStream {
 public:
  TDUDMemoryStream() = default;
  ~TDUDMemoryStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TDUDSeekOrigin origin) override;
  int64_t Size() override { return size_; }
  // Size 0 frees the block; growing zero-fills. A position beyond the new end moves back to it.
  void SetSize(int64_t size) override;

  // Takes over a memory-manager block (freeing the current one): the stream's size becomes the
  // block's size and the position 0.
  void Adopt(void* block);
  // The content; valid until the next change of size.
  const uint8_t* Memory() const { return static_cast<const uint8_t*>(block_); }

 private:
  // The block grows by half again at least, so that appending costs amortised constant time; it
  // is cut to the exact size whenever the size is set explicitly.
  void Reserve(int64_t size);
  void Resize(int64_t capacity);

  void* block_ = nullptr;
  int64_t size_ = 0;
  int64_t capacity_ = 0;
  int64_t position_ = 0;
};

}  // namespace dud
