// The clock of the real back ends (terminal and window): the local time of day
// at start plus the monotonic time elapsed since, counted in ticks of 1/18.2 s
// as the PC's timer counts them. It never wraps at midnight and never jumps with clock
// adjustments, so no wait can freeze or be cut short.
#pragma once

#include <cstdint>
#include <optional>

namespace slidaroo {

inline constexpr double kTicksPerSecond = 18.2;
// Blinking cells change phase every this many ticks.
inline constexpr std::int64_t kBlinkTicks = 5;

class TickClock {
 public:
  // startOfDay: seconds since local midnight at the moment the monotonic
  // clock read monotonicStart.
  TickClock(double startOfDay, double monotonicStart);
  // From the system's clocks, now.
  static TickClock StartNow();

  // Ticks since the midnight before start.
  std::int64_t Ticks(double monotonicNow) const;
  // Seconds since that midnight, in whole ticks.
  double Seconds(double monotonicNow) const;
  // The monotonic time at which the next tick begins (after monotonicNow).
  double NextTickAt(double monotonicNow) const;
  // The monotonic time at which tick `tick` begins.
  double TickAt(std::int64_t tick) const;
  // The clock at monotonicNow, as the waits read it (single precision), has
  // passed the finite clock need `seconds`: a wait for it ends now.
  bool NeedMet(double seconds, double monotonicNow) const;
  // The first tick whose Seconds() is greater than `seconds`: the tick at
  // monotonicNow when the need is met already (a wait whose deadline has
  // passed does not sleep), else a later one. The tick after the one at
  // monotonicNow for kEveryTick (a plain poll that may need every tick, so
  // that it never returns at once over and over). None for kNoClockNeed.
  std::optional<std::int64_t> FirstTickPast(double seconds, double monotonicNow) const;
  // The first tick after the one at monotonicNow at which blinking cells
  // change phase.
  std::int64_t NextBlinkEdge(double monotonicNow) const;
  // Blinking cells are visible for kBlinkTicks ticks from start, then hidden
  // as long, and so on.
  bool BlinkVisible(double monotonicNow) const;

 private:
  double startOfDay_;
  double monotonicStart_;
  std::int64_t startTicks_;
};

double MonotonicSeconds();
double LocalSecondsOfDay();

}  // namespace slidaroo
