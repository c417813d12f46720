// The engine's byte streams: read, write, seek and size with 64-bit positions, plus a lock for
// callers that share a stream between threads, a copy block size and a progress callback for
// copies between streams, and a modified flag that the dataset's BLOB stream sets.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace dud {

enum TDUDSeekOrigin : uint8_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TDUDStream {
 public:
  static constexpr int32_t kDefaultCopyBlockSize = 102400;

  virtual ~TDUDStream() = default;
  TDUDStream() = default;
  TDUDStream(const TDUDStream&) = delete;
  TDUDStream& operator=(const TDUDStream&) = delete;

  // Both return the bytes transferred (0 for a count below 1); fewer than asked means the end of
  // the stream or a failure, which the caller judges.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t offset, TDUDSeekOrigin origin) = 0;
  virtual int64_t Size() = 0;
  virtual void SetSize(int64_t size) = 0;
  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t position) { Seek(position, soBeginning); }

  virtual void Lock() { lock_.lock(); }
  virtual void Unlock() { lock_.unlock(); }

  // Writes this stream's whole content at the target's position. A copy block size of 0 raises
  // 10418; short reads and writes raise 10146 and 10147. Both positions are restored afterwards.
  void CopyTo(TDUDStream& target);
  // Replaces this stream's content by `count` bytes of the source read from `sourceOffset`. A copy
  // block size of 0 raises 10419; short reads and writes raise 10148 and 10149. Both positions
  // are restored afterwards.
  void CopyFrom(TDUDStream& source, int64_t count, int64_t sourceOffset);

  int32_t CopyBlockSize = kDefaultCopyBlockSize;
  // Called during copies with the percentage done: 0 first, 100 last.
  std::function<void(TDUDStream& sender, double percentDone)> OnProgress;
  bool Modified = false;

 private:
  void Progress(double percentDone);

  std::recursive_mutex lock_;
};

}  // namespace dud
