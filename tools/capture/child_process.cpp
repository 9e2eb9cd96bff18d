/*
 * Runs other programs, either on a new pseudo-terminal or with their output collected through
 * pipes. Both ways fork, prepare the child and exec, and both learn of a failed start through a
 * close-on-exec pipe that carries the child's errno, so a program that cannot run becomes a
 * ToolError in the parent. StartInPty hands the terminal's master side and the pid to its caller,
 * who then has to reap the child; RunForOutput reads to the end and reaps the child itself.
 */
#include "capture/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kit/tool_files.h"
#include "kit/tool_messages.h"

extern char** environ;

namespace slidekit {

namespace {

// The limit applies to each collected stream separately.
constexpr std::size_t kMaxOutput = 1 << 20;

// The environment the child gets, as "NAME=value" strings.
std::vector<std::string> ChildEnvironment(const EnvironmentChange& change) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& u : change.unset) dropped = dropped || u == name;
    // Inherited entries for names about to be set are dropped too, so the new value does not
    // compete with an old one. A name both unset and set ends up set.
    for (const auto& [n, v] : change.set) dropped = dropped || n == name;
    if (!dropped) env.push_back(entry);
  }
  for (const auto& [n, v] : change.set) env.push_back(n + "=" + v);
  return env;
}

// The pointers lead into the given strings, which must stay alive and unchanged until the exec.
// The null at the end is what exec needs to find the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, after fork: the default signal dispositions and an empty
// mask, as a program started from a shell has them.
void ResetSignals() {
  // Ignored signals and the signal mask survive an exec, so without this the program would inherit
  // the parent's choices.
  for (const int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU})
    ::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child: reports errno through the pipe and ends.
[[noreturn]] void FailInChild(int reportFd) {
  // Saved first because write may change errno. _exit then leaves without running the parent's
  // exit handlers or flushing its copied stdio buffers.
  const int error = errno;
  (void)!::write(reportFd, &error, sizeof error);
  ::_exit(127);
}

// In the parent: the errno the child reported before its exec failed, or 0
// once the exec closed the pipe.
int ReportedError(int reportFd) {
  // The read blocks until data arrives or the last write end closes, so the parent must close its
  // own write end before calling this.
  int error = 0;
  ssize_t n;
  do n = ::read(reportFd, &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(reportFd);
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// Close-on-exec is what signals success: a working exec closes the write end, and the parent reads
// end of file.
int MakeReportPipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC); }

}  // namespace

PseudoTerminal OpenPseudoTerminal(int rows, int columns) {
  PseudoTerminal terminal;
  // O_NOCTTY keeps the new terminal from becoming the caller's own controlling terminal.
  terminal.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  const char* name = nullptr;
  if (terminal.master >= 0 && ::grantpt(terminal.master) == 0 && ::unlockpt(terminal.master) == 0)
    name = ::ptsname(terminal.master);
  if (name != nullptr) {
    terminal.slaveName = name;
    terminal.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (terminal.slave < 0) {
    const std::string why = std::strerror(errno);
    if (terminal.master >= 0) ::close(terminal.master);
    throw ToolError{"cannot make a pseudo-terminal: " + why};
  }
  // Set before a program is started, so that it finds the right size from its first look.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(terminal.master, TIOCSWINSZ, &size);
  return terminal;
}

// Returns once the exec has succeeded. Both terminal descriptors stay open in the parent for the
// caller to close. With background set, the pid is that of the session's leader, not of the
// program.
pid_t StartOnTerminal(const PseudoTerminal& terminal, const TerminalStart& start) {
  // Made before the fork: the child only calls what is safe there.
  std::vector<std::string> args = start.argv;
  std::vector<std::string> env = start.environment;
  std::vector<char*> argPointers = Pointers(args), envPointers = Pointers(env);
  int report[2];
  if (MakeReportPipe(report) != 0) throw ToolError{std::string("cannot start a program: ") + std::strerror(errno)};
  const pid_t pid = ::fork();
  if (pid < 0) {
    const std::string why = std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    throw ToolError{"cannot start a program: " + why};
  }
  if (pid == 0) {
    ::close(report[0]);
    ResetSignals();
    // TIOCSCTTY needs a session leader without a controlling terminal, which setsid has just made
    // of this process.
    if (::setsid() < 0 || ::ioctl(terminal.slave, TIOCSCTTY, 0) != 0) FailInChild(report[1]);
    if (::dup2(terminal.slave, 0) < 0 || ::dup2(terminal.slave, 1) < 0 || ::dup2(terminal.slave, 2) < 0)
      FailInChild(report[1]);
    if (terminal.slave > 2) ::close(terminal.slave);
    if (!start.workingDirectory.empty() && ::chdir(start.workingDirectory.c_str()) != 0) FailInChild(report[1]);
    if (start.noCoreFile) {
      // Set before the second fork, so the job and the leader that repeats its signal both inherit
      // it.
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
    }
    if (start.background) {
      const pid_t job = ::fork();
      if (job < 0) FailInChild(report[1]);
      // Both sides of this fork call setpgid, so the job has its own group whichever process runs
      // first. The leader's group keeps the terminal's foreground.
      if (job == 0) {
        ::setpgid(0, 0);
        ::execvpe(argPointers[0], argPointers.data(), envPointers.data());
        // The job shares the report pipe, so its failed exec reaches the caller in the same way as
        // a direct one.
        FailInChild(report[1]);
      }
      ::close(report[1]);  // the job's exec alone closes the last copy
      ::setpgid(job, job);
      // Passes on how the job ended, as the session's own status.
      int status = 0;
      while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
      }
      // Dying of the same signal lets WaitForChild in the parent see a signal death instead of a
      // plain exit code.
      if (WIFSIGNALED(status)) {
        ::signal(WTERMSIG(status), SIG_DFL);
        ::raise(WTERMSIG(status));
      }
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
    }
    ::execvpe(argPointers[0], argPointers.data(), envPointers.data());
    FailInChild(report[1]);
  }
  ::close(report[1]);
  if (const int error = ReportedError(report[0]); error != 0) {
    // Reaps the child that has failed, so that it does not stay a zombie.
    WaitForChild(pid);
    throw ToolError{"cannot run " + Shown(start.argv[0]) + ": " + std::strerror(error)};
  }
  return pid;
}

PtyChild StartInPty(const std::vector<std::string>& argv, int rows, int columns, const EnvironmentChange& change) {
  const PseudoTerminal terminal = OpenPseudoTerminal(rows, columns);
  TerminalStart start;
  start.argv = argv;
  start.environment = ChildEnvironment(change);
  pid_t pid = -1;
  try {
    pid = StartOnTerminal(terminal, start);
  } catch (const ToolError&) {
    ::close(terminal.master);
    ::close(terminal.slave);
    throw;
  }
  ::close(terminal.slave);
  // With the parent's slave side closed, reading the master can notice when the last program on
  // the terminal has gone.
  return {terminal.master, pid};
}

std::string RunForOutput(const std::vector<std::string>& argv, const EnvironmentChange& change, int& status,
                         std::string* errors) {
  int out[2], err[2] = {-1, -1}, report[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw ToolError{std::string("cannot start a program: ") + std::strerror(errno)};
  if ((errors != nullptr && ::pipe2(err, O_CLOEXEC) != 0) || MakeReportPipe(report) != 0) {
    const std::string why = std::strerror(errno);
    // The report pipe is made last, so a failure here leaves none of its descriptors to close.
    for (const int fd : {out[0], out[1], err[0], err[1]})
      if (fd >= 0) ::close(fd);
    throw ToolError{"cannot start a program: " + why};
  }
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment(change);
  std::vector<char*> argPointers = Pointers(args), envPointers = Pointers(env);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const std::string why = std::strerror(errno);
    for (const int fd : {out[0], out[1], err[0], err[1], report[0], report[1]})
      if (fd >= 0) ::close(fd);
    throw ToolError{"cannot start a program: " + why};
  }
  if (pid == 0) {
    ::close(report[0]);
    ResetSignals();
    // Standard input is empty, so a program that reads it gets end of file instead of waiting on
    // the user's terminal.
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0 || ::dup2(nothing, 0) < 0 || ::dup2(out[1], 1) < 0) FailInChild(report[1]);
    if (errors != nullptr && ::dup2(err[1], 2) < 0) FailInChild(report[1]);
    ::execvpe(argPointers[0], argPointers.data(), envPointers.data());
    FailInChild(report[1]);
  }
  ::close(out[1]);
  // A write end left open here would keep the reads below from ever reaching end of file.
  if (err[1] >= 0) ::close(err[1]);
  ::close(report[1]);
  if (const int error = ReportedError(report[0]); error != 0) {
    ::close(out[0]);
    if (err[0] >= 0) ::close(err[0]);
    WaitForChild(pid);
    throw ToolError{"cannot run " + Shown(argv[0]) + ": " + std::strerror(error)};
  }
  // Both pipes read as they fill, so that a program that writes much to one
  // never waits on the other.
  std::string text;
  if (errors != nullptr) errors->clear();
  char buffer[4096];
  // poll skips a negative descriptor, so -1 serves both for an unused error pipe and for one that
  // has been closed.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fds[k].fd);
        fds[k].fd = -1;
        continue;
      }
      std::string& into = k == 0 ? text : *errors;
      // Output past the limit is still read but dropped, as a full pipe would block the program.
      // The size is tested before the append, so a stream may exceed 1048576 bytes by up to 4095.
      if (into.size() < kMaxOutput) into.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Waited for only after the pipes are drained, since a child blocked on a full pipe would never
  // end.
  status = WaitForChild(pid);
  return text;
}

// Folds both kinds of ending into one number, as shells do: exit code 3 gives 3, and death by
// SIGTERM (15) gives 143. 127 also stands for a failed wait, such as for a pid already reaped.
int WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 127;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

}  // namespace slidekit
