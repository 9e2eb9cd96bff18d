/*
 * Counts the time of day in ticks, as the local time at the start plus the monotonic time elapsed
 * since. StartNow reads the wall clock once, so later changes to it do not move the count.
 */
#include "terminal/terminal_clock.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace slidaroo {

// Ticks reads the other two members, so startTicks_ must be initialised after them.
TerminalClock::TerminalClock(double startOfDay, double monotonicStart)
    : startOfDay_(startOfDay), monotonicStart_(monotonicStart), startTicks_(Ticks(monotonicStart)) {}

TerminalClock TerminalClock::StartNow() {
  const double monotonic = MonotonicSeconds();
  return TerminalClock(LocalSecondsOfDay(), monotonic);
}

// A time before the start counts as the start. Nothing wraps at midnight: two seconds after 86399
// is 86401.
std::int64_t TerminalClock::Ticks(double monotonicNow) const {
  const double elapsed = std::max(0.0, monotonicNow - monotonicStart_);
  return static_cast<std::int64_t>(std::floor((startOfDay_ + elapsed) * kTicksPerSecond));
}

double TerminalClock::Seconds(double monotonicNow) const {
  return static_cast<double>(Ticks(monotonicNow)) / kTicksPerSecond;
}

double TerminalClock::NextTickAt(double monotonicNow) const {
  std::int64_t next = Ticks(monotonicNow) + 1;
  double at = monotonicStart_ + static_cast<double>(next) / kTicksPerSecond - startOfDay_;
  // Rounding may put the boundary a hair before the tick really changes.
  while (Ticks(at) < next) at = std::nextafter(at, at + 1.0);
  return at;
}

bool TerminalClock::BlinkVisible(double monotonicNow) const {
  // Visible for the first kBlinkTicks ticks from the start, hidden for the next kBlinkTicks, and
  // so on.
  return (Ticks(monotonicNow) - startTicks_) / kBlinkTicks % 2 == 0;
}

double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double LocalSecondsOfDay() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  tm local{};
  localtime_r(&t.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace slidaroo
