// ZLIB: deflate and inflate in zlib's stream format (header and Adler-32 trailer).
#define ZLIB_CONST
#include <zlib.h>

#include "engine/storage/blobs/compression_coders.h"

namespace dud {
namespace {

class ZlibCoder {
 public:
  // A compressor at `level`, or a decompressor when `level` is negative.
  explicit ZlibCoder(int level) : compress_(level >= 0) {
    ready_ = (compress_ ? deflateInit(&stream_, level) : inflateInit(&stream_)) == Z_OK;
  }
  ~ZlibCoder() {
    if (ready_) compress_ ? deflateEnd(&stream_) : inflateEnd(&stream_);
  }
  ZlibCoder(const ZlibCoder&) = delete;
  ZlibCoder& operator=(const ZlibCoder&) = delete;

  bool Ready() const { return ready_; }

  CoderStep Step(const uint8_t* in, unsigned& inAvail, uint8_t* out, unsigned& outAvail, bool lastInput) {
    stream_.next_in = in;
    stream_.avail_in = inAvail;
    stream_.next_out = out;
    stream_.avail_out = outAvail;
    int result =
        compress_ ? deflate(&stream_, lastInput ? Z_FINISH : Z_NO_FLUSH) : inflate(&stream_, Z_NO_FLUSH);
    inAvail = stream_.avail_in;
    outAvail = stream_.avail_out;
    switch (result) {
      case Z_STREAM_END:
        return CoderStep::End;
      case Z_OK:
      case Z_BUF_ERROR:  // no progress possible now: more room or more input is needed
        return CoderStep::Continue;
      default:
        return CoderStep::Error;
    }
  }

 private:
  z_stream stream_{};
  bool compress_;
  bool ready_;
};

}  // namespace

bool ZlibCompress(int level, std::span<const uint8_t> input, std::vector<uint8_t>& output) {
  ZlibCoder coder(level);
  return coder.Ready() && RunCoder(coder, input, CompressionGrowth(input.size()), output);
}

bool ZlibDecompress(std::span<const uint8_t> input, size_t expectedSize, std::vector<uint8_t>& output) {
  ZlibCoder coder(-1);
  return coder.Ready() && RunCoder(coder, input, DecompressionGrowth(expectedSize), output);
}

}  // namespace dud
