/*
 * Implements the file stream on top of the platform file. It keeps its own position and reads and
 * writes at that offset, so seeking never touches the file. Failures to create or open surface as
 * errors 10104 and 10105, carrying the name.
 */
#include "engine/storage/streams/file_stream.h"

#include <algorithm>
#include <span>

#include "engine/core/errors.h"

namespace dud {

TDUDFileStream::TDUDFileStream(std::string name, int32_t mode, bool temporary)
    : name_(std::move(name)), temporary_(temporary) {
  CopyBlockSize = kDefaultCopyBlockSize;
  if (mode == kCreateMode) {
    Create();
    return;
  }
  try {
    // Reverses OpenMode: access comes from the low four bits, share from the next four.
    file_.Open(name_, static_cast<os::FileAccess>(mode & 0xF), static_cast<os::FileShare>(mode >> 4 & 0xF));
  } catch (const EDUDException&) {
    RaiseError(10105, name_, mode);
  }
}

void TDUDFileStream::Create() {
  try {
    // An empty name, as CreateTemporary leaves it, asks the platform for an unnamed temporary
    // file. Otherwise the file is created exclusive and the temporary flag is passed on.
    if (name_.empty())
      file_.CreateTemporary();
    else
      file_.Create(name_, os::FileShare::Exclusive, temporary_);
  } catch (const EDUDException&) {
    RaiseError(10104, name_);
  }
}

std::unique_ptr<TDUDFileStream> TDUDFileStream::CreateTemporary() {
  std::unique_ptr<TDUDFileStream> stream(new TDUDFileStream());
  // The flag is set only so that Temporary() reports true. The empty-name branch of Create does
  // not read it.
  stream->temporary_ = true;
  stream->Create();
  return stream;
}

int64_t TDUDFileStream::Read(void* buffer, int64_t count) {
  if (count < 1) return 0;
  os::IoResult result = file_.ReadAt(static_cast<uint64_t>(position_),
                                     std::span(static_cast<uint8_t*>(buffer), static_cast<size_t>(count)));
  // The position advances by the bytes actually transferred, so after a short read it lies just
  // past the last byte read.
  position_ += static_cast<int64_t>(result.transferred);
  return static_cast<int64_t>(result.transferred);
}

int64_t TDUDFileStream::Write(const void* buffer, int64_t count) {
  if (count < 1) return 0;
  os::IoResult result = file_.WriteAt(
      static_cast<uint64_t>(position_), std::span(static_cast<const uint8_t*>(buffer), static_cast<size_t>(count)));
  position_ += static_cast<int64_t>(result.transferred);
  return static_cast<int64_t>(result.transferred);
}

int64_t TDUDFileStream::Seek(int64_t offset, TDUDSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : Size();
  // Positions past the end are allowed and negative ones clamp to 0. Seeking from the end queries
  // the file size.
  position_ = std::max<int64_t>(base + offset, 0);
  return position_;
}

int64_t TDUDFileStream::Size() { return static_cast<int64_t>(file_.Size()); }

void TDUDFileStream::SetSize(int64_t size) {
  size = std::max<int64_t>(size, 0);
  file_.SetSize(static_cast<uint64_t>(size));
  // The position moves only if it lay beyond the new end.
  position_ = std::min(position_, size);
}

}  // namespace dud
