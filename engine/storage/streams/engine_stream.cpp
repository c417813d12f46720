/*
 * Implements the progress hook and the two copy routines every engine stream shares. Both copies
 * check the block size first and remember both positions. They move the bytes in chunks no larger
 * than the block size through one reused buffer, and raise with position, size, block size and
 * count on a short read or write. They put both positions back at the end. Progress is reported as
 * 0, once after each chunk, and as 100 once more at the end.
 */
#include "engine/storage/streams/engine_stream.h"

#include <algorithm>
#include <vector>

#include "engine/core/errors.h"

namespace dud {

void TDUDStream::Progress(double percentDone) {
  // The callback is optional; with none set, progress reports are dropped.
  if (OnProgress) OnProgress(*this, percentDone);
}

void TDUDStream::CopyTo(TDUDStream& target) {
  if (CopyBlockSize <= 0) RaiseError(10418);
  const int64_t sourcePosition = Position();
  const int64_t targetPosition = target.Position();
  const int64_t total = Size();
  // The buffer is the smaller of the block size and the total, but at least 1 byte. With 250000
  // bytes and a block of 100000, the chunks are 100000, 100000 and 50000, reported as 40, 80 and
  // 100.
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(CopyBlockSize, std::max<int64_t>(total, 1))));
  // The copy always starts at offset 0 of this stream, whatever its position, while the target is
  // written at its own current position.
  SetPosition(0);
  Progress(0);
  for (int64_t copied = 0; copied < total;) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(chunk.size()), total - copied);
    const int64_t read = Read(chunk.data(), want);
    if (read != want) RaiseError(10146, Position(), Size(), CopyBlockSize, read);
    const int64_t written = target.Write(chunk.data(), read);
    if (written != read) RaiseError(10147, target.Position(), target.Size(), CopyBlockSize, written);
    copied += read;
    Progress(static_cast<double>(copied) / static_cast<double>(total) * 100.0);
  }
  SetPosition(sourcePosition);
  target.SetPosition(targetPosition);
  Progress(100);
}

void TDUDStream::CopyFrom(TDUDStream& source, int64_t count, int64_t sourceOffset) {
  if (CopyBlockSize <= 0) RaiseError(10419);
  const int64_t sourcePosition = source.Position();
  const int64_t targetPosition = Position();
  // The old content is dropped first, so the result holds only the copied bytes.
  SetSize(0);
  SetPosition(0);
  source.SetPosition(sourceOffset);
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(CopyBlockSize, std::max<int64_t>(count, 1))));
  Progress(0);
  // A count of 0 skips the loop, so the percentage is never divided by zero.
  for (int64_t copied = 0; copied < count;) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(chunk.size()), count - copied);
    const int64_t read = source.Read(chunk.data(), want);
    if (read != want) RaiseError(10148, source.Position(), source.Size(), CopyBlockSize, read);
    const int64_t written = Write(chunk.data(), read);
    if (written != read) RaiseError(10149, Position(), Size(), CopyBlockSize, written);
    copied += read;
    Progress(static_cast<double>(copied) / static_cast<double>(count) * 100.0);
  }
  source.SetPosition(sourcePosition);
  SetPosition(targetPosition);
  Progress(100);
}

}  // namespace dud
