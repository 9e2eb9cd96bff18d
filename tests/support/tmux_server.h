// A tmux server of a test's own, on a socket name of its own (tmux -L), with
// no configuration file, killed with everything in it at the end, its socket
// removed.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/child_process.h"
#include "support/outside_programs.h"

namespace slidaroo::testing {

class TmuxServer {
 public:
  // What a test of its own server needs (SLIDAROO_REQUIRE).
  static inline const std::vector<Outside> kNeeds = {Program("tmux", "tmux")};

  TmuxServer() {
    static std::atomic<int> count{0};
    socket_ = "slidaroo-test-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
  }
  ~TmuxServer() {
    // Without tmux (a test skipped for it) there is no server to end.
    if (FindProgram("tmux").empty()) return;
    Run({"kill-server"});
    // The server leaves its socket behind: tmux's folder is $TMUX_TMPDIR (or
    // /tmp) and tmux-UID in it.
    const char* folder = std::getenv("TMUX_TMPDIR");
    const std::string base = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
    ::unlink((base + "/tmux-" + std::to_string(::getuid()) + "/" + socket_).c_str());
  }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  const std::string& Socket() const { return socket_; }
  // Runs one tmux command on this server: its standard output; `status` its exit status.
  std::string Run(const std::vector<std::string>& words, int* status = nullptr) const {
    std::vector<std::string> command = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
    command.insert(command.end(), words.begin(), words.end());
    int s = 0;
    std::string out = slidekit::RunForOutput(command, {{}, {"TMUX", "TMUX_PANE"}}, s);
    if (status != nullptr) *status = s;
    return out;
  }
  // The socket's path, as TMUX holds it for a program inside this server.
  std::string SocketPath() const { return Run({"display-message", "-p", "#{socket_path}"}); }

 private:
  std::string socket_;
};

}  // namespace slidaroo::testing
