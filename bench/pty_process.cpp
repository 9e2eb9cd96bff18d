/*
 * Starts a program on a pseudo-terminal and collects its output through the master side, which is
 * non-blocking once the constructor is done. ReadOnce is the one place that reads, and it adds the
 * bytes and their time together. Sending and waiting for the exit call it too, because a program
 * whose output is not drained can block on a full terminal. ended_ records that there is no child
 * left to signal or reap.
 */
#include "pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "capture/child_process.h"
#include "kit/tool_files.h"

namespace slidaroo::bench {

namespace {

constexpr int kCannotRun = 127;

}  // namespace

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const PtyOptions& options) {
  const slidekit::PseudoTerminal terminal = slidekit::OpenPseudoTerminal(25, 80);
  master_ = terminal.master;
  if (options.rawBeforeStart) {
    termios mode{};
    tcgetattr(terminal.slave, &mode);
    cfmakeraw(&mode);
    tcsetattr(terminal.slave, TCSANOW, &mode);
  }
  // Written while the master still blocks, so a full queue waits here instead of failing with
  // EAGAIN. Raw mode comes first, or the terminal's line editing would process these bytes.
  for (std::size_t done = 0; done < options.typedAhead.size();) {
    const ssize_t n = write(master_, options.typedAhead.data() + done, options.typedAhead.size() - done);
    if (n <= 0) throw std::runtime_error("typing ahead failed");
    done += static_cast<std::size_t>(n);
  }
  slidekit::TerminalStart start;
  start.argv = argv;
  start.environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TERM=xterm-256color"};
  start.workingDirectory = options.workingDirectory;
  startedAt_ = Now();
  try {
    pid_ = slidekit::StartOnTerminal(terminal, start);
  } catch (const slidekit::ToolError&) {
    ended_ = true;  // a program that cannot be run has ended, with the status a shell gives it
  }
  // The parent's copy must go, or the terminal would still count as open on this side after the
  // program has ended.
  close(terminal.slave);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProcess::~PtyProcess() {
  Kill();
  if (master_ >= 0) close(master_);
}

void PtyProcess::Kill() {
  // Once reaped, the process number may belong to another process, so nothing is sent to it.
  if (ended_ || pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  ended_ = true;
}

double PtyProcess::Send(std::string_view bytes) {
  const double at = Now();
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The program may be stuck writing output and so not reading its input; draining for up to a
      // millisecond lets it go on.
      ReadOnce(1);
      continue;
    }
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return at;
}

// One poll and, when output is there, one read. False when nothing came.
bool PtyProcess::ReadOnce(int timeoutMs, std::size_t most) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return false;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, std::min(most, sizeof buffer));
  const double at = Now();
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  // The end is a running total: chunks of 100 and 50 bytes get the ends 100 and 150.
  chunks_.push_back({at, output_.size()});
  return true;
}

void PtyProcess::ReadUntilQuiet(double quiet, double limit) {
  const double end = Now() + limit;
  double last = Now();
  for (;;) {
    const double now = Now();
    if (now >= end) return;
    const double left = std::min(last + quiet, end) - now;
    if (left <= 0) return;
    // Rounded up, so that less than a millisecond left waits for 1 instead of polling with 0 in a
    // busy loop. Output restarts the quiet period but does not move the overall limit.
    if (ReadOnce(static_cast<int>(std::ceil(left * 1000)))) last = Now();
  }
}

bool PtyProcess::ReadSome(std::size_t most, int timeoutMs) { return ReadOnce(timeoutMs, most); }

void PtyProcess::ReadAvailable() {
  while (ReadOnce(0)) {
  }
}

std::optional<int> PtyProcess::WaitForExit(double limit, rusage* usage) {
  if (pid_ < 0) return kCannotRun;
  const double end = Now() + limit;
  while (Now() < end) {
    ReadOnce(5);
    int status = 0;
    rusage used{};
    const pid_t r = wait4(pid_, &status, WNOHANG, &used);
    if (r == pid_) {
      ended_ = true;
      // Output written just before the exit can still be waiting in the terminal.
      ReadAvailable();
      if (usage) *usage = used;
      // A death by signal is reported as a shell does it, so SIGKILL, 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  return std::nullopt;
}

double PtyProcess::ProcessorSeconds() const {
  clockid_t clock;
  timespec t{};
  // The result is NAN when the process's clock cannot be read, so callers must test for it with
  // isnan.
  if (clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &t) != 0) return NAN;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long PtyProcess::StatusField(const char* name) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  const std::string key = std::string(name) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

long PtyProcess::Wakeups() const { return StatusField("voluntary_ctxt_switches"); }
long PtyProcess::Preemptions() const { return StatusField("nonvoluntary_ctxt_switches"); }

}  // namespace slidaroo::bench
