/*
 * Memory-backed streams: the sink appends every write to the end of its vector, and the source
 * copies bytes out of its span only after checking that enough of them are left.
 */
#include "engine/core/byte_stream.h"

#include <cstring>

#include "engine/core/errors.h"

namespace dud {

void MemoryByteSink::Write(const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  bytes_.insert(bytes_.end(), p, p + count);
}

void MemoryByteSource::Read(void* bytes, size_t count) {
  if (count > Remaining()) RaiseError(10496, position_, bytes_.size(), count, Remaining());
  if (count > 0) std::memcpy(bytes, bytes_.data() + position_, count);
  position_ += count;
}

}  // namespace dud
