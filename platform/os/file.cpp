/*
 * Wraps a POSIX file descriptor as an engine file: opening and creating with share modes,
 * positional reads and writes, size changes, syncing and byte-range locks. Create, Open and
 * CreateTemporary need a closed object, and the other operations need an open one. Reads, writes,
 * opens, size changes and syncs first ask FaultFor for an injected error, then retry their system
 * call on EINTR. Reads try the read-only mapping in mapped_ before pread, and writes and size
 * changes tell mapped_ what changed. Failures are raised through dud::RaiseError with the file
 * name, the errno and its text.
 */
#include "platform/os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "engine/core/errors.h"
#include "platform/os/file_errors.h"
#include "platform/os/file_faults.h"
#include "platform/os/share_mode.h"
#include "platform/os/system_error.h"
#include "platform/os/temporary_files.h"

namespace os {
namespace {

// Offsets and range ends must stay within off_t, the type that pread, pwrite and ftruncate take.
constexpr uint64_t kMaxOffset = std::numeric_limits<off_t>::max();

void ValidateModes(FileAccess access, FileShare share) {
  // Rejects enum values outside the declared range, which a cast from an integer could produce,
  // and passes the rejected number along with the error.
  auto accessCode = static_cast<int32_t>(access);
  if (accessCode < 0 || accessCode > static_cast<int32_t>(FileAccess::Write))
    dud::RaiseError(30366, accessCode);
  auto shareCode = static_cast<int32_t>(share);
  if (shareCode < 0 || shareCode > static_cast<int32_t>(FileShare::DenyWrite))
    dud::RaiseError(30367, shareCode);
}

// Checks what open() alone does not: a directory is no file, the read-only attribute refuses
// writers, and the other openers' share modes must admit this one. Returns an error number or 0.
int Admit(int fd, FileAccess access, FileShare share) {
  struct stat status;
  if (fstat(fd, &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  // Any writer is refused when no write bit is set for owner, group or others, whoever runs the
  // process.
  if (access != FileAccess::Read && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  return AcquireShareMode(fd, access, share);
}

bool FitsOffset(uint64_t offset, size_t count) {
  // Written as a subtraction so that offset + count cannot overflow; with offset at the maximum,
  // any count above 0 fails.
  return offset <= kMaxOffset && count <= kMaxOffset - offset;
}

}  // namespace

// The moved-from object gets fd_ -1, so its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      access_(other.access_),
      mapped_(std::move(other.mapped_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // This object's own descriptor is closed first so that it is not leaked by the overwrite.
    ReleaseDescriptor();
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    access_ = other.access_;
    mapped_ = std::move(other.mapped_);
  }
  return *this;
}

File::~File() {
  ReleaseDescriptor();
}

void File::ReleaseDescriptor() {
  // The mapping is stopped before the descriptor it was made from is closed.
  mapped_.Stop();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void File::RequireOpen(const char* operation) const {
  if (fd_ < 0) dud::RaiseError(30376, operation);
}

void File::RequireClosed(const char* operation) const {
  if (fd_ >= 0) dud::RaiseError(30377, operation);
}

void File::Create(std::string_view name, FileShare share, bool deleteOnClose) {
  RequireClosed("CreateFile");
  if (name.empty()) dud::RaiseError(30374);
  OpenDescriptor(name, FileAccess::ReadWrite, share, true, deleteOnClose);
}

void File::Open(std::string_view name, FileAccess access, FileShare share) {
  RequireClosed("OpenFile");
  OpenDescriptor(name, access, share, false, false);
}

void File::OpenDescriptor(std::string_view name, FileAccess access, FileShare share, bool create,
                          bool deleteOnClose) {
  ValidateModes(access, share);
  std::string path(name);
  // O_CLOEXEC keeps the descriptor out of programs started with exec; on creation the 0666
  // permissions are reduced by the process umask.
  int flags = (access == FileAccess::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | (create ? O_CREAT : 0);
  int fd = -1;
  // An injected open fault skips the real open altogether.
  int error = FaultFor(FileChange::Open, path, 0, 0).error;
  if (!error) {
    do fd = ::open(path.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : Admit(fd, access, share);
  }
  // Emptying an existing file waits until its sharing has admitted us.
  if (!error && create && ftruncate(fd, 0) != 0) error = errno;
  // After the unlink the file stays usable through the descriptor but is gone from the directory,
  // so it disappears once it is closed.
  if (!error && deleteOnClose && unlink(path.c_str()) != 0) error = errno;
  if (error) {
    // On any failure the descriptor opened so far is closed before raising, and the object itself
    // stays closed.
    if (fd >= 0) ::close(fd);
    if (create) RaiseCreateFailure(name, error);
    dud::RaiseError(30364, name, error, SystemErrorText(error));
  }
  fd_ = fd;
  name_ = std::move(path);
  access_ = access;
}

void File::CreateTemporary() {
  RequireClosed("CreateFile");
  std::string name;
  int error = 0;
  int fd = CreateUniqueFile(name, error);
  // The unique file is unlinked at once. name_ still keeps its path for error messages.
  if (fd >= 0 && unlink(name.c_str()) != 0) {
    error = errno;
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) RaiseCreateFailure(name, error);
  // Nobody else can open an unnamed file, so it needs no share mode.
  fd_ = fd;
  name_ = std::move(name);
  access_ = FileAccess::ReadWrite;
}

void File::Close() {
  RequireOpen("CloseFile");
  mapped_.Stop();
  // The descriptor is gone even when close reports an error (Linux never leaves it open).
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
    int error = errno;
    dud::RaiseError(30365, name_, error, SystemErrorText(error));
  }
}

IoResult File::ReadAt(uint64_t offset, std::span<uint8_t> buffer) {
  RequireOpen("ReadBuffer");
  IoResult result;
  // Checked in order: the range, an injected fault, then the mapping. When the mapping copies the
  // whole buffer, the pread loop has nothing left to do.
  if (!FitsOffset(offset, buffer.size())) {
    result.error = EINVAL;
  } else if (const int injected = FaultFor(FileChange::Read, name_, offset, buffer.size()).error) {
    result.error = injected;
  } else if (mapped_.Copy(offset, buffer)) {
    result.transferred = buffer.size();
  }
  while (!result.error && result.transferred < buffer.size()) {
    ssize_t n = pread(fd_, buffer.data() + result.transferred, buffer.size() - result.transferred,
                      static_cast<off_t>(offset + result.transferred));
    if (n > 0) {
      result.transferred += static_cast<size_t>(n);
    } else if (n == 0) {
      // A short read at end of file returns the bytes read with no error, so callers compare
      // transferred with the size they asked for.
      break;  // end of file
    } else if (errno != EINTR) {
      result.error = errno;
    }
  }
  return result;
}

IoResult File::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  RequireOpen("WriteBuffer");
  IoResult result;
  if (!FitsOffset(offset, data.size())) result.error = EINVAL;
  // An injected fault lets only the first bytes through (a torn write), then fails.
  const FileFault fault =
      result.error ? FileFault{} : FaultFor(FileChange::Write, name_, offset, data.size());
  // With a fault that lets 100 bytes through, a 4096-byte write stores 100 bytes and then reports
  // the fault's error with transferred 100.
  const size_t reaching = fault.error ? std::min(fault.bytesBefore, data.size()) : data.size();
  while (!result.error && result.transferred < reaching) {
    ssize_t n = pwrite(fd_, data.data() + result.transferred, reaching - result.transferred,
                       static_cast<off_t>(offset + result.transferred));
    if (n > 0) {
      result.transferred += static_cast<size_t>(n);
    } else if (n == 0) {
      result.error = EIO;  // no progress and no reason: never loop on it
    } else if (errno != EINTR) {
      result.error = errno;
    }
  }
  if (!result.error) result.error = fault.error;
  // The mapping is told the end of the bytes that reached the file, including those of a write
  // that then failed.
  if (result.transferred > 0) mapped_.NoteWritten(offset + result.transferred);
  return result;
}

void File::MapForReading() {
  RequireOpen("MapForReading");
  // Maps only once, at the size the file has at that moment; later changes reach mapped_ through
  // NoteWritten and NoteSize.
  if (!mapped_.Active()) mapped_.Start(fd_, Size());
}

uint64_t File::Size() {
  RequireOpen("GetSize");
  struct stat status;
  if (fstat(fd_, &status) != 0) {
    int error = errno;
    dud::RaiseError(30371, name_, error, SystemErrorText(error));
  }
  return static_cast<uint64_t>(status.st_size);
}

void File::SetSize(uint64_t size) {
  RequireOpen("SetSize");
  // Sizes beyond off_t fail with EFBIG before any system call.
  int error = size > kMaxOffset ? EFBIG : FaultFor(FileChange::SetSize, name_, size, 0).error;
  while (!error && ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) error = errno;
  }
  if (error) dud::RaiseError(30370, name_, size, error, SystemErrorText(error));
  mapped_.NoteSize(size);
}

void File::Flush() {
  RequireOpen("FlushFileBuffers");
  int error = FaultFor(FileChange::Sync, name_, 0, 0).error;
  // fdatasync writes the data and the metadata needed to read it back, such as the size, but may
  // skip timestamps.
  while (!error && fdatasync(fd_) != 0) {
    if (errno != EINTR) error = errno;
  }
  if (error) dud::RaiseError(30379, name_, error, SystemErrorText(error));
}

namespace {

// The share-mode bytes belong to this layer; an engine lock reaching them would disturb sharing.
bool ReachesShareBytes(uint64_t offset, uint64_t length) {
  // Written to avoid overflow. With offset at kShareLockBase - 10, a length of 10 passes and 11 is
  // refused, and any offset at or above kShareLockBase is refused.
  return offset >= kShareLockBase || length > kShareLockBase - offset;
}

}  // namespace

bool File::Lock(uint64_t offset, uint64_t length, LockKind kind) {
  RequireOpen("LockByte");
  // A file opened read-only takes only shared locks, whatever kind is asked for.
  if (access_ == FileAccess::Read) kind = LockKind::Shared;
  int error = ReachesShareBytes(offset, length) ? EINVAL : TryLockRange(fd_, offset, length, kind);
  // EAGAIN means someone else holds the range. It is reported as false, not raised.
  if (error == EAGAIN) return false;
  if (error) dud::RaiseError(30378, "LockByte", name_, offset, length, error, SystemErrorText(error));
  return true;
}

void File::Unlock(uint64_t offset, uint64_t length) {
  RequireOpen("UnlockByte");
  int error = ReachesShareBytes(offset, length) ? EINVAL : UnlockRange(fd_, offset, length);
  if (error) dud::RaiseError(30380, "UnlockByte", name_, offset, length, error, SystemErrorText(error));
}

bool File::IsRegionLocked(uint64_t offset, uint64_t length, LockKind kind) {
  RequireOpen("IsRegionLocked");
  bool held = false;
  int error = TestRangeLock(fd_, offset, length, kind, held);
  if (error) dud::RaiseError(30381, "IsRegionLocked", name_, offset, length, error, SystemErrorText(error));
  return held;
}

}  // namespace os
