// Minimal byte streams for the serialized form of values: a sink that takes bytes and a source
// that hands them out and refuses to read past its end. The engine's larger streams can stand
// behind these interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace dud {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const void* bytes, size_t count) = 0;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills `bytes` with exactly `count` bytes or raises 10496 (nothing read past the end).
  virtual void Read(void* bytes, size_t count) = 0;
  // Bytes left to read; lets a reader reject a length that the source cannot hold before it
  // allocates for it.
  virtual size_t Remaining() const = 0;
  // Bytes read so far.
  virtual size_t Position() const = 0;
};

// Little-endian numbers on the streams.
template <class T>
  requires std::is_arithmetic_v<T>
void WriteLE(ByteSink& stream, T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof bytes);
  stream.Write(bytes, sizeof bytes);
}

template <class T>
  requires std::is_arithmetic_v<T>
T ReadLE(ByteSource& stream) {
  uint8_t bytes[sizeof(T)];
  stream.Read(bytes, sizeof bytes);
  T value;
  std::memcpy(&value, bytes, sizeof bytes);
  return value;
}

class MemoryByteSink final : public ByteSink {
 public:
  void Write(const void* bytes, size_t count) override;
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads from a buffer that must outlive the source.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  void Read(void* bytes, size_t count) override;
  size_t Remaining() const override { return bytes_.size() - position_; }
  size_t Position() const override { return position_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace dud
