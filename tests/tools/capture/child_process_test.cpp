// The one way a program is started on a pseudo-terminal (record, grab, the
// tests' sessions, the benchmarks): the leader of a session of its own with the
// terminal as its controlling terminal and standard streams, in the foreground
// or as a background job, in its folder with the environment it was given; a
// program that cannot be run is reported, not left to a child's exit status.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "capture/child_process.h"
#include "kit/tool_files.h"

namespace slidekit {
namespace {

// What the program writes until it ends (the terminal's other side closed by
// the caller, so the end of the program is the end of the reading).
std::string ReadToEnd(int master) {
  std::string text;
  char buffer[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 10'000) <= 0) break;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// The shell's line of its own process: session leader or not, its group the
// terminal's foreground group or not, its folder and one variable.
constexpr const char* kReport =
    "set -- $(cat /proc/$$/stat); "
    "[ \"$6\" = \"$$\" ] && printf leader; [ \"$5\" = \"$8\" ] && printf ' foreground'; "
    "test -t 0 && test -t 1 && test -t 2 && printf ' terminal'; printf ' %s %s|' \"$(pwd)\" \"$NAME\"";

TEST(ToolChildProcess, StartsALeaderOnItsTerminalInTheForegroundOrAsABackgroundJob) {
  for (const bool background : {false, true}) {
    const PseudoTerminal terminal = OpenPseudoTerminal(25, 80);
    TerminalStart start;
    start.argv = {"/bin/sh", "-c", kReport};
    start.environment = {"PATH=/usr/bin:/bin", "NAME=value"};
    start.workingDirectory = "/usr";
    start.background = background;
    const pid_t pid = StartOnTerminal(terminal, start);
    ::close(terminal.slave);
    const std::string report = ReadToEnd(terminal.master);
    ::close(terminal.master);
    // A background job is not the session's leader: the process that waits
    // for it is.
    EXPECT_EQ(report, background ? " terminal /usr value|" : "leader foreground terminal /usr value|");
    EXPECT_EQ(WaitForChild(pid), 0);
  }
}

TEST(ToolChildProcess, ReportsAProgramThatCannotBeRunAndReturnsOnceOneRuns) {
  for (const bool background : {false, true}) {
    const PseudoTerminal terminal = OpenPseudoTerminal(25, 80);
    TerminalStart start;
    start.argv = {"/nonexistent/program"};
    start.background = background;
    try {
      StartOnTerminal(terminal, start);
      ADD_FAILURE() << "started, in the background: " << background;
    } catch (const ToolError& error) {
      EXPECT_NE(error.message.find("cannot run"), std::string::npos) << error.message;
      EXPECT_NE(error.message.find("/nonexistent/program"), std::string::npos) << error.message;
    }
    start.argv = {"/bin/sleep", "30"};
    start.workingDirectory = "/nonexistent/folder";
    EXPECT_THROW(StartOnTerminal(terminal, start), ToolError);
    // Started, it returns while the program still runs.
    start.workingDirectory.clear();
    const pid_t pid = StartOnTerminal(terminal, start);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "in the background: " << background;
    ::kill(pid, SIGKILL);
    WaitForChild(pid);
    ::close(terminal.slave);
    ::close(terminal.master);
  }
}

}  // namespace
}  // namespace slidekit
