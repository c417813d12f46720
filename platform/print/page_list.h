// The recorded pages of a report, in the byte layout that is also the page file:
//
// Header, 128 bytes (integers little-endian):
//   0  u16  format version, 3          8  u32  page count         16  f64  creation time
//   2  u16  engine version, 309        12 u32  reserved           24  u8   reserved
//   4  u32  reserved                                              25  u8   1 = pages compressed
//   26..127 reserved
// The creation time counts days since 1899-12-30 with the time of day as the fraction (local).
//
// Then one record per page, in page order:
//   u32 page number (1, 2, ...), u32 offset of the next record (this record's end),
//   the picture bytes (compressed: u32 picture length, then the splay code of the picture),
//   u32 offset of this record's start.
// The last four bytes of the list thus point at the last record, and the records can be walked
// both ways.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/print/page_stream.h"

namespace print {

// A page file that is missing, damaged or of another kind.
class EPageFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPageList {
 public:
  static constexpr std::size_t kHeaderSize = 128;
  static constexpr uint16_t kFormatVersion = 3;
  static constexpr uint16_t kEngineVersion = 309;

  explicit TPageList(bool compressed = false);
  TPageList(const TPageList&) = delete;
  TPageList& operator=(const TPageList&) = delete;

  bool Compressed() const { return compressed_; }
  int PageCount() const;
  // Appends the next page; the first page writes the header.
  void AddPage(const std::vector<uint8_t>& picture);
  // Rewrites the header with the final page count.
  void Finish();
  // The picture bytes of page `number` (1 to PageCount()).
  std::vector<uint8_t> Page(int number) const;
  // The list's bytes, exactly as a page file holds them.
  const TPageStream& Stream() const { return *stream_; }

  void SaveToFile(const std::string& fileName) const;
  // Replaces the pages by those of a page file; raises EPageFileError ("File does not exist"
  // for a missing one) and keeps the current pages when the file is not a sound page file.
  void LoadFromFile(const std::string& fileName);

 private:
  void WriteHeader();
  // Checks the records of a stream holding `pageCount` pages and returns their start offsets.
  static std::vector<uint64_t> WalkRecords(const TPageStream& stream, uint32_t pageCount);

  mutable std::recursive_mutex lock_;
  std::unique_ptr<TPageStream> stream_;
  bool compressed_;
  std::vector<uint64_t> recordStarts_;
};

}  // namespace print
