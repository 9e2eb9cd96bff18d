/*
 * Drives a child process through a pseudo-terminal and keeps what it writes twice: as raw bytes in
 * output_ and as a picture in screen_. Nothing is read in the background; bytes arrive only while
 * Pump runs, which the waits, Drain, Resize and a blocked Send call. The slave end stays open here
 * beside the program's own, so that the terminal mode can be read after the program has ended.
 * WaitForExit fills status_ when it reaps the child, and from then on the pid is no longer
 * signalled.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "capture/child_process.h"
#include "kit/tool_files.h"

namespace slidaroo::testing {

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PtySession::PtySession(std::vector<std::string> argv, PtyOptions options)
    : options_(std::move(options)), screen_(options_.rows, options_.columns) {
  slidekit::TerminalStart start;
  start.argv = std::move(argv);
  start.environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  start.workingDirectory = options_.workingDirectory;
  start.noCoreFile = true;  // a test that ends the program by a fault leaves no core file
  start.background = options_.background;
  if (!options_.term.empty()) start.environment.push_back("TERM=" + options_.term);
  for (const auto& e : options_.extraEnvironment) start.environment.push_back(e);
  try {
    const slidekit::PseudoTerminal terminal = options_.sizeUnknown
                                                  ? slidekit::OpenPseudoTerminal(0, 0)
                                                  : slidekit::OpenPseudoTerminal(options_.rows, options_.columns);
    master_ = terminal.master;
    slave_ = terminal.slave;
    pid_ = slidekit::StartOnTerminal(terminal, start);
  } catch (const slidekit::ToolError& error) {
    // The destructor does not run when a constructor throws, so both ends are closed here; they
    // are still -1 if the opening itself failed.
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    throw std::runtime_error(error.message);
  }
  // Without O_NONBLOCK a write to a program that does not read its input would block Send, which
  // then could not go on reading output.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// When the terminal takes no more input, Pump reads output for a moment: a program stuck on its
// own writing can then return to reading. On another error, as after HangUp, the rest of the bytes
// is dropped.
void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      Pump(0.01);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtySession::Pump(double seconds) {
  const double end = Now() + seconds;
  char buffer[65536];
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    const double left = end - Now();
    // The cast rounds down, so 1 is added: 0.0004 s left waits 1 ms instead of 0. Past the end the
    // timeout is 0, which takes what is already there without waiting.
    const int timeout = left > 0 ? static_cast<int>(left * 1000) + 1 : 0;
    const int ready = poll(&p, 1, timeout);
    if (ready > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        output_.append(buffer, static_cast<std::size_t>(n));
        screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        std::string replies = screen_.TakeReplies();
        // The replies are taken even when they are not sent, so they do not pile up. Send may call
        // Pump again; this piece is already stored by then, so the order of output_ holds.
        if (options_.answerQueries && !replies.empty()) Send(replies);
        continue;  // read on while output flows, then look at the condition
      }
    }
    return;
  }
}

bool PtySession::WaitFor(const std::function<bool(const VtermScreen&)>& condition, double seconds) {
  const double end = Now() + seconds;
  for (;;) {
    // Reading comes before the test and the test before the clock, so even a limit of 0 gives the
    // condition one try.
    Pump(0.02);
    if (condition(screen_)) return true;
    if (Now() > end) return false;
  }
}

bool PtySession::WaitForText(std::string_view utf8, double seconds) {
  return WaitFor([&](const VtermScreen& t) { return t.Contains(utf8); }, seconds);
}

std::optional<int> PtySession::WaitForExit(double seconds) {
  const double end = Now() + seconds;
  while (!status_) {
    // Output is read while waiting, since a program blocked on a full terminal would not reach its
    // end.
    Pump(0.01);
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      Pump(0.05);  // what it wrote last
      break;
    }
    if (Now() > end) break;
  }
  return status_;
}

void PtySession::Drain(double seconds) { Pump(seconds); }

void PtySession::Resize(int rows, int columns) {
  // Output written for the old size is read first. The emulator then changes before the kernel
  // does, so that what the program redraws on SIGWINCH meets a screen of the new size.
  Pump(0.01);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  screen_.Resize(rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel tells the program with SIGWINCH
}

void PtySession::Signal(int signal) {
  if (pid_ > 0 && !status_) kill(pid_, signal);
}

void PtySession::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

termios PtySession::TerminalMode() const {
  // If tcgetattr fails, the mode stays all zero and InLineModeWithEcho gives false.
  termios mode{};
  tcgetattr(slave_, &mode);
  return mode;
}

bool PtySession::InLineModeWithEcho() const {
  const termios mode = TerminalMode();
  return (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO) && (mode.c_lflag & ISIG);
}

TemporaryFolder::TemporaryFolder() {
  // mkdtemp writes the chosen name over the X's in this string, so path_ is copied from it
  // afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "slidaroo-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // Files a test made read-only must not stop the clean-up.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace slidaroo::testing
