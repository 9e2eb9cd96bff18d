#include "console/tick_clock.h"

#include "runtime/exact_rounding.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace slidaroo {

TickClock::TickClock(double startOfDay, double monotonicStart)
    : startOfDay_(startOfDay), monotonicStart_(monotonicStart), startTicks_(Ticks(monotonicStart)) {}

TickClock TickClock::StartNow() {
  const double monotonic = MonotonicSeconds();
  return TickClock(LocalSecondsOfDay(), monotonic);
}

std::int64_t TickClock::Ticks(double monotonicNow) const {
  const double elapsed = std::max(0.0, monotonicNow - monotonicStart_);
  return static_cast<std::int64_t>(FloorExact((startOfDay_ + elapsed) * kTicksPerSecond));
}

double TickClock::Seconds(double monotonicNow) const {
  return static_cast<double>(Ticks(monotonicNow)) / kTicksPerSecond;
}

double TickClock::NextTickAt(double monotonicNow) const { return TickAt(Ticks(monotonicNow) + 1); }

double TickClock::TickAt(std::int64_t tick) const {
  double at = monotonicStart_ + static_cast<double>(tick) / kTicksPerSecond - startOfDay_;
  // Rounding may put the boundary a hair before the tick really changes.
  while (Ticks(at) < tick) at = NextDoubleUp(at);
  return at;
}

bool TickClock::NeedMet(double seconds, double monotonicNow) const {
  return std::isfinite(seconds) && static_cast<double>(static_cast<float>(Seconds(monotonicNow))) > seconds;
}

std::optional<std::int64_t> TickClock::FirstTickPast(double seconds, double monotonicNow) const {
  const std::int64_t next = Ticks(monotonicNow) + 1;
  // Beyond any day the run can last: no tick to wake at.
  if (std::isnan(seconds) || seconds > 1e12) return std::nullopt;
  if (NeedMet(seconds, monotonicNow)) return next - 1;
  if (seconds < static_cast<double>(next) / kTicksPerSecond) return next;
  // Seconds() of a tick is the tick count divided by the rate; start just
  // below the answer and step to the first count that passes.
  auto tick = static_cast<std::int64_t>(FloorExact(seconds * kTicksPerSecond)) - 1;
  while (static_cast<double>(tick) / kTicksPerSecond <= seconds) ++tick;
  return std::max(tick, next);
}

std::int64_t TickClock::NextBlinkEdge(double monotonicNow) const {
  const std::int64_t sinceStart = Ticks(monotonicNow) - startTicks_;
  return startTicks_ + (sinceStart / kBlinkTicks + 1) * kBlinkTicks;
}

bool TickClock::BlinkVisible(double monotonicNow) const {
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
