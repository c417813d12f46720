#include "platform/os/mapped_reads.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace os {
namespace {

// A bus error inside a guarded copy jumps back to the copy's start; every other one goes to
// whoever handled bus errors before us.
thread_local sigjmp_buf* tCopyEscape = nullptr;
struct sigaction gPreviousAction;
std::once_flag gHandlerInstalled;

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* escape = tCopyEscape) {
    tCopyEscape = nullptr;
    siglongjmp(*escape, 1);
  }
  if (gPreviousAction.sa_flags & SA_SIGINFO) {
    if (gPreviousAction.sa_sigaction != nullptr) gPreviousAction.sa_sigaction(signal, info, context);
    return;
  }
  if (gPreviousAction.sa_handler != SIG_DFL && gPreviousAction.sa_handler != SIG_IGN) {
    gPreviousAction.sa_handler(signal);
    return;
  }
  // The default action: put it back and let the faulting instruction fault again.
  sigaction(SIGBUS, &gPreviousAction, nullptr);
}

void InstallHandler() {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  // Not blocked while handled: the jump out of the handler does not restore the signal mask.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &gPreviousAction);
}

bool GuardedCopy(uint8_t* to, const uint8_t* from, size_t count) {
  std::call_once(gHandlerInstalled, InstallHandler);
  sigjmp_buf escape;
  if (sigsetjmp(escape, 0) != 0) return false;
  tCopyEscape = &escape;
  std::memcpy(to, from, count);
  tCopyEscape = nullptr;
  return true;
}

size_t SystemPageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

MappedReads::MappedReads(MappedReads&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)),
      base_(std::exchange(other.base_, nullptr)),
      length_(std::exchange(other.length_, 0)) {}

MappedReads& MappedReads::operator=(MappedReads&& other) noexcept {
  if (this != &other) {
    Stop();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
    base_ = std::exchange(other.base_, nullptr);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

MappedReads::~MappedReads() { Stop(); }

void MappedReads::Start(int fd, uint64_t size) {
  Stop();
  fd_ = fd;
  size_ = size;
}

void MappedReads::Stop() {
  Unmap();
  fd_ = -1;
  size_ = 0;
}

void MappedReads::Unmap() {
  if (base_ != nullptr) munmap(base_, length_);
  base_ = nullptr;
  length_ = 0;
}

bool MappedReads::Cover(uint64_t end) {
  // Room to grow into, so that a growing file is mapped again only now and then. Mapping past
  // the end of the file is allowed; only touching it would fault, and reads stay within size_.
  const uint64_t wanted = end + end / 2 + (1u << 20);
  const size_t page = SystemPageSize();
  if (wanted > SIZE_MAX - page) return false;
  const size_t length = static_cast<size_t>((wanted + page - 1) / page * page);
  Unmap();
  void* base = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
  if (base == MAP_FAILED) return false;
  base_ = static_cast<uint8_t*>(base);
  length_ = length;
  return true;
}

bool MappedReads::Copy(uint64_t offset, std::span<uint8_t> buffer) {
  if (fd_ < 0 || offset > size_ || buffer.size() > size_ - offset) return false;
  if (buffer.empty()) return true;
  const uint64_t end = offset + buffer.size();
  if (end > length_ && !Cover(end)) {
    Stop();
    return false;
  }
  if (!GuardedCopy(buffer.data(), base_ + offset, buffer.size())) {
    Stop();
    return false;
  }
  return true;
}

}  // namespace os
