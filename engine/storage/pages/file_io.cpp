/*
 * Reads or writes one whole region at a file offset. Anything less than the full count raises the
 * engine's read or write error with the name, offset, count, position reached and file size.
 */
#include "engine/storage/pages/file_io.h"

#include <cerrno>

#include "engine/core/errors.h"
#include "platform/os/file.h"
#include "platform/os/system_error.h"

namespace dud {

void ReadExactly(os::File& file, uint64_t offset, std::span<uint8_t> buffer) {
  os::IoResult result = file.ReadAt(offset, buffer);
  if (result.transferred == buffer.size()) return;
  // A short read without an error is the end of the file.
  int error = result.error != 0 ? result.error : EIO;
  RaiseError(10463, file.Name(), offset, buffer.size(), offset + result.transferred, file.Size(), error,
             os::SystemErrorText(error));
}

void WriteExactly(os::File& file, uint64_t offset, std::span<const uint8_t> data) {
  os::IoResult result = file.WriteAt(offset, data);
  if (result.transferred == data.size()) return;
  // A short write with no OS code is likewise reported as EIO.
  int error = result.error != 0 ? result.error : EIO;
  RaiseError(10464, file.Name(), offset, data.size(), offset + result.transferred, file.Size(), error,
             os::SystemErrorText(error));
}

}  // namespace dud
