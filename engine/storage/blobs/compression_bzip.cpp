// BZIP: the bzip2 library's stream compressor, block size = level x 100 000 bytes, default work
// factor.
#include <bzlib.h>

#include "engine/storage/blobs/compression_coders.h"

namespace dud {
namespace {

// Holds one bzip2 library stream, set up either to compress or to decompress. RunCoder calls Step
// repeatedly with the remaining input and output room.
class BzipCoder {
 public:
  // A compressor at `level`, or a decompressor when `level` is negative.
  explicit BzipCoder(int level) : compress_(level >= 0) {
    // The level is passed as bzip2's block size in units of 100 000 bytes. Verbosity 0 and work
    // factor 0 select the library defaults. The library rejects block size 0, so a level-0 coder
    // is not ready and the request fails.
    ready_ = (compress_ ? BZ2_bzCompressInit(&stream_, level, 0, 0) : BZ2_bzDecompressInit(&stream_, 0, 0)) ==
             BZ_OK;
  }
  ~BzipCoder() {
    // End is called only after a successful Init, and with the call that matches the stream's
    // direction.
    if (ready_) compress_ ? BZ2_bzCompressEnd(&stream_) : BZ2_bzDecompressEnd(&stream_);
  }
  // Copying is deleted because the bz_stream holds library state that must be ended exactly once.
  BzipCoder(const BzipCoder&) = delete;
  BzipCoder& operator=(const BzipCoder&) = delete;

  bool Ready() const { return ready_; }

  CoderStep Step(const uint8_t* in, unsigned& inAvail, uint8_t* out, unsigned& outAvail, bool lastInput) {
    // The library never writes through next_in.
    stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
    stream_.avail_in = inAvail;
    stream_.next_out = reinterpret_cast<char*>(out);
    stream_.avail_out = outAvail;
    // Compression requests BZ_FINISH once the caller says no more input follows, and otherwise
    // BZ_RUN. Decompression takes no flush mode.
    int result =
        compress_ ? BZ2_bzCompress(&stream_, lastInput ? BZ_FINISH : BZ_RUN) : BZ2_bzDecompress(&stream_);
    // The remaining counts are handed back, so RunCoder can work out how much was consumed and
    // produced.
    inAvail = stream_.avail_in;
    outAvail = stream_.avail_out;
    switch (result) {
      case BZ_STREAM_END:
        return CoderStep::End;
      case BZ_OK:
      case BZ_RUN_OK:
      case BZ_FINISH_OK:
        return CoderStep::Continue;
      // Any other code, such as a data or sequence error, ends the run as a failure.
      default:
        return CoderStep::Error;
    }
  }

 private:
  // Value-initialisation leaves the allocator fields null, which makes bzip2 use its default
  // allocator.
  bz_stream stream_{};
  bool compress_;
  bool ready_;
};

}  // namespace

bool BzipCompress(int level, std::span<const uint8_t> input, std::vector<uint8_t>& output) {
  BzipCoder coder(level);
  // The first output buffer is n + n/10 + 12 rounded up to 256 bytes. For 1000 input bytes, (1000
  // + 100 + 12 + 255) / 256 * 256 = 1280.
  return coder.Ready() && RunCoder(coder, input, CompressionGrowth(input.size()), output);
}

bool BzipDecompress(std::span<const uint8_t> input, size_t expectedSize, std::vector<uint8_t>& output) {
  // A negative level selects the decompressor.
  BzipCoder coder(-1);
  return coder.Ready() && RunCoder(coder, input, DecompressionGrowth(expectedSize), output);
}

}  // namespace dud
