/*
 * Keeps a report's pages in one growing byte stream laid out exactly as the page file of
 * page_list.h, with recordStarts_ holding each record's offset for direct access. AddPage appends
 * records, Finish rewrites the header with the count, and Page reads a record back through its
 * next-record offset. SaveToFile copies the stream to disk in 64 KiB blocks under a temporary
 * name; LoadFromFile checks a file completely in a fresh stream before swapping it in.
 */
#include "platform/print/page_list.h"

#include <QDate>
#include <QDateTime>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/os/file.h"
#include "platform/os/file_system.h"
#include "platform/print/splay_code.h"

namespace print {
namespace {

constexpr std::size_t kCountOffset = 8;
constexpr std::size_t kCreatedOffset = 16;
constexpr std::size_t kCompressedOffset = 25;
// Page number, next-record offset, start offset.
constexpr std::size_t kRecordOverhead = 12;
constexpr std::size_t kFileBlock = 65536;

void Store32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Append32(std::vector<uint8_t>& bytes, uint32_t value) {
  bytes.resize(bytes.size() + 4);
  Store32(bytes, bytes.size() - 4, value);
}

uint32_t Load32(const uint8_t* bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

uint32_t Read32(const TPageStream& stream, uint64_t offset) {
  std::array<uint8_t, 4> bytes{};
  stream.ReadAt(offset, bytes);
  return Load32(bytes.data());
}

// Offsets and lengths are stored as u32, so a list beyond 4 GB cannot be recorded.
uint32_t CheckedOffset(uint64_t offset) {
  if (offset > std::numeric_limits<uint32_t>::max()) throw std::length_error("page list: larger than 4 GB");
  return static_cast<uint32_t>(offset);
}

// Days since 1899-12-30 plus the fraction of the day: noon on 1900-01-01 gives 2.5.
double CreationTime() {
  const QDateTime now = QDateTime::currentDateTime();
  return static_cast<double>(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

[[noreturn]] void RaiseDamaged() { throw EPageFileError("File is not a report page file"); }

}  // namespace

TPageList::TPageList(bool compressed) : stream_(std::make_unique<TPageStream>()), compressed_(compressed) {}

int TPageList::PageCount() const {
  std::lock_guard guard(lock_);
  return static_cast<int>(recordStarts_.size());
}

void TPageList::WriteHeader() {
  std::vector<uint8_t> header(kHeaderSize, 0);
  header[0] = kFormatVersion & 0xFF;
  header[1] = kFormatVersion >> 8;
  header[2] = kEngineVersion & 0xFF;
  header[3] = kEngineVersion >> 8;
  Store32(header, kCountOffset, static_cast<uint32_t>(recordStarts_.size()));
  // The double's bit pattern is stored little-endian, byte by byte like the integers.
  const auto created = std::bit_cast<uint64_t>(CreationTime());
  for (int i = 0; i < 8; ++i) header[kCreatedOffset + i] = static_cast<uint8_t>(created >> (8 * i));
  header[kCompressedOffset] = compressed_ ? 1 : 0;
  stream_->WriteAt(0, header);
}

void TPageList::AddPage(const std::vector<uint8_t>& picture) {
  std::lock_guard guard(lock_);
  // The header written here still counts 0 pages; only Finish stores the real count, so a list
  // saved before Finish loads back with no pages.
  if (recordStarts_.empty()) WriteHeader();
  const uint64_t start = stream_->Size();
  std::vector<uint8_t> record;
  Append32(record, static_cast<uint32_t>(recordStarts_.size() + 1));
  Append32(record, 0);  // the next record's offset, known below
  if (compressed_) {
    Append32(record, CheckedOffset(picture.size()));
    const std::vector<uint8_t> code = SplayCompress(picture);
    record.insert(record.end(), code.begin(), code.end());
  } else {
    record.insert(record.end(), picture.begin(), picture.end());
  }
  Append32(record, CheckedOffset(start));
  // The next-record offset is patched in once the record's size is known: an uncompressed 300-byte
  // page starting at 128 ends at 128 + 4 + 4 + 300 + 4 = 440.
  Store32(record, 4, CheckedOffset(start + record.size()));
  stream_->Append(record);
  recordStarts_.push_back(start);
}

void TPageList::Finish() {
  std::lock_guard guard(lock_);
  WriteHeader();
}

std::vector<uint8_t> TPageList::Page(int number) const {
  std::lock_guard guard(lock_);
  // Numbers outside 1 .. PageCount() give an empty picture rather than an error.
  if (number < 1 || number > static_cast<int>(recordStarts_.size())) return {};
  const uint64_t start = recordStarts_[number - 1];
  const uint64_t next = Read32(*stream_, start + 4);
  const uint64_t payloadStart = start + 8;
  // The payload lies between the 8 leading bytes and the 4-byte start offset at the record's end.
  const std::size_t payloadSize = next - payloadStart - 4;
  if (!compressed_) return stream_->ReadAt(payloadStart, payloadSize);
  // A compressed payload must at least hold its u32 picture length.
  if (payloadSize < 4) RaiseDamaged();
  const uint32_t length = Read32(*stream_, payloadStart);
  try {
    return SplayExpand(stream_->ReadAt(payloadStart + 4, payloadSize - 4), length);
  } catch (const ESplayCodeError&) {
    // A splay code error is reported as a damaged page file.
    RaiseDamaged();
  }
}

std::vector<uint64_t> TPageList::WalkRecords(const TPageStream& stream, uint32_t pageCount) {
  const uint64_t size = stream.Size();
  std::vector<uint64_t> starts;
  uint64_t start = kHeaderSize;
  for (uint32_t number = 1; number <= pageCount; ++number) {
    // Each record needs room for its 12 bytes of overhead before any field is read.
    if (start + kRecordOverhead > size) RaiseDamaged();
    const uint64_t next = Read32(stream, start + 4);
    // Page numbers must run 1, 2, ... and the next offset must leave room for the overhead and
    // stay inside the stream, which also keeps Page's payload size from going negative.
    if (Read32(stream, start) != number || next < start + kRecordOverhead || next > size) RaiseDamaged();
    // The trailing start offset must point back at this record, the link used for walking
    // backwards.
    if (Read32(stream, next - 4) != start) RaiseDamaged();
    starts.push_back(start);
    start = next;
  }
  return starts;
}

void TPageList::SaveToFile(const std::string& fileName) const {
  // The pages go to a new file beside the target, which replaces it only once complete and on disk:
  // a failure or a crash while saving leaves an earlier file of that name as it was.
  const std::string partName = fileName + ".part";
  // The lock is held across the whole save, so no page can be added while the file is written.
  std::lock_guard guard(lock_);
  try {
    os::File file;
    file.Create(partName, os::FileShare::Exclusive);
    const uint64_t size = stream_->Size();
    for (uint64_t offset = 0; offset < size; offset += kFileBlock) {
      const std::vector<uint8_t> block =
          stream_->ReadAt(offset, static_cast<std::size_t>(std::min<uint64_t>(kFileBlock, size - offset)));
      const os::IoResult result = file.WriteAt(offset, block);
      if (result.transferred != block.size()) throw EPageFileError("Cannot write the report file");
    }
    file.Flush();
    file.Close();
    // The rename comes only after Flush and Close, so the target name never holds a partly written
    // file.
    if (!os::RenameFile(partName, fileName)) throw EPageFileError("Cannot write the report file");
  } catch (...) {
    // Removes the partial file, then passes the original error on.
    os::DeleteFile(partName);
    throw;
  }
  // The rename is durable only with its directory.
  if (!os::SyncDirectoryOf(fileName)) throw EPageFileError("Cannot write the report file");
}

void TPageList::LoadFromFile(const std::string& fileName) {
  if (!os::FileExists(fileName)) throw EPageFileError("File does not exist");
  os::File file;
  file.Open(fileName, os::FileAccess::Read, os::FileShare::DenyWrite);
  auto stream = std::make_unique<TPageStream>();
  const uint64_t size = file.Size();
  // The whole file goes into a new stream before any check, and the lock is taken only for the
  // final swap, so a refused file leaves the current pages untouched.
  for (uint64_t offset = 0; offset < size; offset += kFileBlock) {
    std::vector<uint8_t> block(static_cast<std::size_t>(std::min<uint64_t>(kFileBlock, size - offset)));
    if (file.ReadAt(offset, block).transferred != block.size()) RaiseDamaged();
    stream->Append(block);
  }
  if (size < kHeaderSize) RaiseDamaged();
  const std::vector<uint8_t> header = stream->ReadAt(0, kHeaderSize);
  // Only the format version is compared; the engine version is not checked.
  if (header[0] != (kFormatVersion & 0xFF) || header[1] != (kFormatVersion >> 8)) RaiseDamaged();
  const std::vector<uint64_t> starts = WalkRecords(*stream, Load32(header.data() + kCountOffset));

  std::lock_guard guard(lock_);
  stream_ = std::move(stream);
  // The flag comes from the file, whatever the list was constructed with.
  compressed_ = header[kCompressedOffset] != 0;
  recordStarts_ = starts;
}

}  // namespace print
