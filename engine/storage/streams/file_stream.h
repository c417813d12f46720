// A stream over a file of its own. Reads and writes that fail return the bytes they transferred
// (0 when nothing), and the caller decides what that means.
#pragma once

#include <memory>
#include <string>

#include "engine/storage/streams/engine_stream.h"
#include "platform/os/file.h"

namespace dud {

class TDUDFileStream : public TDUDStream {
 public:
  // The mode that creates the file (read and write, no sharing, always created anew).
  static constexpr int32_t kCreateMode = -1;
  // Other modes open an existing file: the access in the low four bits, the share mode in the
  // next four (see platform/os/file_modes.h).
  static constexpr int32_t OpenMode(os::FileAccess access, os::FileShare share) {
    return static_cast<int32_t>(access) | static_cast<int32_t>(share) << 4;
  }

  // Creates (kCreateMode; a temporary file is deleted when closed) or opens the named file.
  // Failing to create raises 10104, failing to open raises 10105.
  TDUDFileStream(std::string name, int32_t mode, bool temporary = false);
  // A new unnamed file in the temporary directory, gone when closed or when the process ends.
  static std::unique_ptr<TDUDFileStream> CreateTemporary();

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TDUDSeekOrigin origin) override;
  int64_t Size() override;
  // Sets the end of the file there; the position moves back to the new end if it lay beyond it.
  void SetSize(int64_t size) override;

  const std::string& FileName() const { return name_; }
  bool Temporary() const { return temporary_; }

 private:
  TDUDFileStream() = default;
  void Create();

  os::File file_;
  std::string name_;
  bool temporary_ = false;
  int64_t position_ = 0;
};

}  // namespace dud
