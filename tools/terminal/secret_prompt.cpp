/*
 * Opens the process's terminal device directly, so the prompt works even when standard input and
 * output are redirected. The EchoOff guard turns echo off around the prompt and the read, and
 * input is read one byte at a time until a line end or end of input.
 */
#include "tools/terminal/secret_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace terminal {
namespace {

// The terminal's echo switched off for as long as this lives.
class EchoOff {
 public:
  // If the settings cannot be read (the descriptor is no terminal), nothing is changed and the
  // destructor restores nothing.
  explicit EchoOff(int fd) : fd_(fd), saved_(tcgetattr(fd, &settings_) == 0) {
    if (!saved_) return;
    termios quiet = settings_;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    if (saved_) tcsetattr(fd_, TCSAFLUSH, &settings_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  termios settings_{};
  bool saved_;
};

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

}  // namespace

std::optional<std::string> AskSecret(const std::string& prompt) {
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string secret;
  bool ended = false;
  {
    EchoOff echoOff(fd);
    WriteAll(fd, prompt);
    for (;;) {
      char c;
      if (read(fd, &c, 1) != 1) {
        ended = true;
        break;
      }
      if (c == '\n' || c == '\r') break;
      secret += c;
    }
  }
  // Written after echo is back on, because the Enter the user typed was not echoed.
  WriteAll(fd, "\n");
  close(fd);
  // End of input with nothing typed gives none; text typed before the end is still returned.
  if (ended && secret.empty()) return std::nullopt;
  return secret;
}

}  // namespace terminal
