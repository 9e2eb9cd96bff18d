#include "terminal/tty_mode.h"

#include <cerrno>

namespace slidaroo {

namespace {

int SetMode(int fd, int when, const termios& mode) {
  int r;
  do r = tcsetattr(fd, when, &mode);
  while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace

termios TtyMode::RawFrom(const termios& lineMode) {
  termios raw = lineMode;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  // The back end polls before it reads, so a read never waits.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool TtyMode::EnterRaw(int fd) {
  if (raw_) return true;
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return false;
  fd_ = fd;
  saved_ = mode;
  if (SetMode(fd, TCSANOW, RawFrom(mode)) != 0) return false;
  raw_ = true;
  return true;
}

void TtyMode::ReenterRaw() {
  if (fd_ < 0 || raw_) return;
  if (SetMode(fd_, TCSANOW, RawFrom(saved_)) == 0) raw_ = true;
}

void TtyMode::Restore() {
  if (!raw_) return;
  raw_ = false;
  // Nothing to be done when the terminal is gone.
  (void)SetMode(fd_, TCSAFLUSH, saved_);
}

}  // namespace slidaroo
