#include "window/display_watch.h"

#include <unistd.h>

#include <chrono>
#include <cstring>

#include "console/tick_clock.h"

namespace slidaroo {

namespace {

constexpr int kMissingDisplayStatus = 255;

}  // namespace

DisplayWatch::Guard::Guard(DisplayWatch& watch, const char* line, double allowance)
    : watch_(watch),
      outerDeadline_(watch.deadline_.load(std::memory_order_relaxed)),
      outerLine_(watch.line_.load(std::memory_order_relaxed)) {
  if (!watch_.watcher_.joinable()) watch_.Start();
  watch_.line_.store(line, std::memory_order_relaxed);
  watch_.deadline_.store(MonotonicSeconds() + kBoundSeconds + allowance, std::memory_order_release);
}

DisplayWatch::Guard::~Guard() {
  watch_.deadline_.store(0, std::memory_order_release);
  watch_.line_.store(outerLine_, std::memory_order_relaxed);
  // The outer call's time runs on from when it started.
  watch_.deadline_.store(outerDeadline_, std::memory_order_release);
}

void DisplayWatch::Start() { watcher_ = std::thread([this] { Watch(); }); }

void DisplayWatch::Stop() {
  if (!watcher_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_one();
  watcher_.join();
  stopping_ = false;
}

// Wakes one bound after it last looked, or at the deadline of the call under
// way; a call past its deadline ends the process from this thread, since the
// one that made it cannot come back.
void DisplayWatch::Watch() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const double now = MonotonicSeconds();
    const double deadline = deadline_.load(std::memory_order_acquire);
    if (deadline != 0 && now >= deadline) {
      const char* const line = line_.load(std::memory_order_relaxed);
      (void)!write(STDERR_FILENO, line, std::strlen(line));
      (void)!write(STDERR_FILENO, "\n", 1);
      _exit(kMissingDisplayStatus);
    }
    const double wake = deadline != 0 ? deadline - now : kBoundSeconds;
    if (stopped_.wait_for(lock, std::chrono::duration<double>(wake), [this] { return stopping_; })) return;
  }
}

}  // namespace slidaroo
