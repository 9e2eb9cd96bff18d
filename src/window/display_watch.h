// A display that accepts the connection but never answers would hold the
// program for ever in libX11 or SDL, which wait for each reply without a
// limit. A watcher thread bounds every call into the display: one still
// under way after a few seconds ends the run as a missing display does, with
// one line on standard error and status 255.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace slidaroo {

class DisplayWatch {
 public:
  // How long one call into the display may take.
  static constexpr double kBoundSeconds = 5.0;

  DisplayWatch() = default;
  ~DisplayWatch() { Stop(); }
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;

  // While a guard lives, the calls into the display it covers must end
  // within the bound (plus `allowance` seconds that the call may sleep on
  // purpose); `line` is what the run ends with when they do not. A guard
  // inside another gives the outer one back when it ends.
  class Guard {
   public:
    Guard(DisplayWatch& watch, const char* line, double allowance = 0);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    DisplayWatch& watch_;
    double outerDeadline_;
    const char* outerLine_;
  };

 private:
  void Start();
  void Stop();
  void Watch();

  // The moment (monotonic seconds) by which the call under way must end;
  // 0 when none is. Set and cleared without a system call: the watcher looks
  // at it when it wakes, at the latest one bound after it was set.
  std::atomic<double> deadline_{0};
  std::atomic<const char*> line_{nullptr};
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace slidaroo
