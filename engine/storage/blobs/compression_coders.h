// The streaming coders behind the buffer compressor and the loop that drives them: feed the
// input, let the coder fill the output, grow the output whenever it is full, until the coder
// reports the end of its stream.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

namespace dud {

bool ZlibCompress(int level, std::span<const uint8_t> input, std::vector<uint8_t>& output);
bool ZlibDecompress(std::span<const uint8_t> input, size_t expectedSize, std::vector<uint8_t>& output);
bool BzipCompress(int level, std::span<const uint8_t> input, std::vector<uint8_t>& output);
bool BzipDecompress(std::span<const uint8_t> input, size_t expectedSize, std::vector<uint8_t>& output);

enum class CoderStep { Continue, End, Error };

// How the output grows: from `initial` bytes by `step` bytes (or by half when `step` is 0),
// never beyond `limit`.
struct OutputGrowth {
  size_t initial;
  size_t step;
  size_t limit;
};

// Output sizing of compression: (n + n div 10 + 12) rounded up to 256 bytes, growing by 256.
inline OutputGrowth CompressionGrowth(size_t inputSize) {
  size_t start = (inputSize + inputSize / 10 + 12 + 255) / 256 * 256;
  return {start, 256, SIZE_MAX};
}

// Output sizing of decompression: the expected size (within reason) growing by half, up to the
// expected size plus a margin, and never beyond 1 GiB, so a hostile stream cannot exhaust memory.
inline OutputGrowth DecompressionGrowth(size_t expectedSize) {
  constexpr size_t kMargin = 64 * 1024;
  constexpr size_t kHardLimit = size_t{1} << 30;
  constexpr size_t kLargestFirstBuffer = size_t{16} << 20;
  size_t limit = expectedSize >= kHardLimit - kMargin ? kHardLimit : expectedSize + kMargin;
  return {std::clamp<size_t>(expectedSize, 256, kLargestFirstBuffer), 0, limit};
}

// Runs `coder.Step(in, inAvail, out, outAvail, lastInput)` (which lowers the counts by what it
// consumes and produces; `lastInput` tells it that no input follows) until it reports the end. False on a
// coder error, when the output would pass its limit, or when the coder stops making progress (a truncated
// input).
template <class Coder>
bool RunCoder(Coder& coder, std::span<const uint8_t> input, OutputGrowth growth,
              std::vector<uint8_t>& output) {
  output.assign(std::min(growth.initial, growth.limit), 0);
  size_t consumed = 0;
  size_t produced = 0;
  for (;;) {
    if (produced == output.size()) {
      if (output.size() >= growth.limit) return false;
      size_t step = growth.step ? growth.step : std::max<size_t>(output.size() / 2, 256);
      output.resize(output.size() + std::min(step, growth.limit - output.size()));
    }
    // The libraries count in unsigned int: hand them at most that much at a time.
    auto inAvail = static_cast<unsigned>(std::min<size_t>(input.size() - consumed, UINT_MAX));
    auto outAvail = static_cast<unsigned>(std::min<size_t>(output.size() - produced, UINT_MAX));
    const unsigned inBefore = inAvail;
    const unsigned outBefore = outAvail;
    const bool lastInput = consumed + inAvail == input.size();
    CoderStep result =
        coder.Step(input.data() + consumed, inAvail, output.data() + produced, outAvail, lastInput);
    consumed += inBefore - inAvail;
    produced += outBefore - outAvail;
    if (result == CoderStep::Error) return false;
    if (result == CoderStep::End) {
      output.resize(produced);
      return true;
    }
    bool progressed = inAvail != inBefore || outAvail != outBefore;
    if (!progressed && produced < output.size()) return false;  // wants input that is not there
  }
}

}  // namespace dud
