// A program run in a pseudo-terminal of 25 rows and 80 columns with
// TERM=xterm-256color and COLORTERM unset (started as the tool starts one,
// capture/child_process.h), as the benchmarks need it: every chunk it writes is
// kept with the time it was read, so that the moment a screen was complete can
// be found afterwards without slowing the reading.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slidaroo::bench {

// Seconds of a steady clock.
double Now();

struct Chunk {
  double at = 0;         // when the read returned
  std::size_t end = 0;   // the output's length after this chunk
};

struct PtyOptions {
  std::string workingDirectory;
  // Raw mode on the terminal before the program starts, and bytes already
  // typed, so that a run needs no timing at all.
  bool rawBeforeStart = false;
  std::string typedAhead;
};

class PtyProcess {
 public:
  explicit PtyProcess(const std::vector<std::string>& argv, const PtyOptions& options = {});
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // When fork was called.
  double StartedAt() const { return startedAt_; }
  pid_t Pid() const { return pid_; }
  int Master() const { return master_; }

  // Types bytes; returns the time just before the write.
  double Send(std::string_view bytes);
  // Reads until nothing has come for `quiet` seconds (or `limit` has passed).
  void ReadUntilQuiet(double quiet, double limit = 10);
  // Reads whatever is there now, without waiting.
  void ReadAvailable();
  // One read of at most `most` bytes, waiting up to timeoutMs for output:
  // a terminal that drains slowly. False when nothing came.
  bool ReadSome(std::size_t most, int timeoutMs);
  // Waits for the end (reading meanwhile): the exit status and its resource use.
  std::optional<int> WaitForExit(double limit, rusage* usage = nullptr);
  void Kill();
  // Processor time the program has used so far (user and system).
  double ProcessorSeconds() const;
  // How often the program has gone to sleep and been woken (its voluntary
  // context switches), and how often it was put aside while running.
  long Wakeups() const;
  long Preemptions() const;

  const std::string& Output() const { return output_; }
  const std::vector<Chunk>& Chunks() const { return chunks_; }

 private:
  bool ReadOnce(int timeoutMs, std::size_t most = 65536);
  long StatusField(const char* name) const;
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  double startedAt_ = 0;
  std::string output_;
  std::vector<Chunk> chunks_;
};

}  // namespace slidaroo::bench
