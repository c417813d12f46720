#include "engine/storage/pages/crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace dud {
namespace {

// zlib's CRC-32 is the same table-driven CRC with the register inverted before and after; undoing
// both inversions gives ours, computed several bytes at a time.
uint32_t TableCrc32(uint32_t start, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return start;  // zlib answers 0 for a buffer without bytes
  return ~static_cast<uint32_t>(crc32_z(~static_cast<uLong>(start) & 0xFFFFFFFFu, bytes.data(), bytes.size()));
}

#if defined(__x86_64__)

// Whole pages are checked on every commit and read, so on processors with carry-less
// multiplication the CRC folds 64 bytes per step instead of looking up a table per byte. The
// register is a polynomial over GF(2) (bit-reflected); folding multiplies the part already summed
// by x^k mod P for the distance k it moves, which the constants below hold, and a Barrett
// reduction takes the last 64 bits to the 32-bit remainder. The result is bit-identical to the
// table's.
constexpr size_t kFoldBlock = 64;
constexpr size_t kFoldLane = 16;

// x^(4*128+32) mod P and x^(4*128-32) mod P: one fold over four lanes.
alignas(16) constexpr uint64_t kFoldBy4[2] = {0x0154442bd4, 0x01c6e41596};
// x^(128+32) mod P and x^(128-32) mod P: one fold over a lane.
alignas(16) constexpr uint64_t kFoldBy1[2] = {0x01751997d0, 0x00ccaa009e};
// x^64 mod P: 96 bits to 64.
alignas(16) constexpr uint64_t kFold64[2] = {0x0163cd6124, 0};
// P and floor(x^64 / P) for the Barrett reduction.
alignas(16) constexpr uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

[[gnu::target("pclmul,sse4.1")]] __m128i Fold(__m128i sum, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(sum, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(sum, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

__m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
__m128i Constants(const uint64_t* c) { return _mm_load_si128(reinterpret_cast<const __m128i*>(c)); }

// The CRC register after `size` bytes: at least kFoldBlock, a multiple of kFoldLane.
[[gnu::target("pclmul,sse4.1")]] uint32_t FoldedCrc32(uint32_t start, const uint8_t* p, size_t size) {
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(start)));
  __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
  p += kFoldBlock;
  size -= kFoldBlock;
  const __m128i by4 = Constants(kFoldBy4);
  for (; size >= kFoldBlock; size -= kFoldBlock, p += kFoldBlock) {
    x1 = Fold(x1, by4, Load(p));
    x2 = Fold(x2, by4, Load(p + 16));
    x3 = Fold(x3, by4, Load(p + 32));
    x4 = Fold(x4, by4, Load(p + 48));
  }
  const __m128i by1 = Constants(kFoldBy1);
  x1 = Fold(x1, by1, x2);
  x1 = Fold(x1, by1, x3);
  x1 = Fold(x1, by1, x4);
  for (; size >= kFoldLane; size -= kFoldLane, p += kFoldLane) x1 = Fold(x1, by1, Load(p));

  // 128 bits to 64: the low half moves up by x^64 (the by1 constant's high lane times it).
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, by1, 0x10));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), Constants(kFold64), 0x00), _mm_srli_si128(x1, 4));
  // Barrett: q = floor(R / P) from the low 32 bits, R - q * P leaves the remainder in lane 1.
  const __m128i barrett = Constants(kBarrett);
  __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
  q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, q), 1));
}

bool CanFold() {
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return supported;
}

#endif

}  // namespace

uint32_t Crc32(uint32_t start, std::span<const uint8_t> bytes) {
#if defined(__x86_64__)
  if (bytes.size() >= kFoldBlock && CanFold()) {
    const size_t folded = bytes.size() & ~(kFoldLane - 1);
    start = FoldedCrc32(start, bytes.data(), folded);
    bytes = bytes.subspan(folded);
  }
#endif
  return TableCrc32(start, bytes);
}

}  // namespace dud
