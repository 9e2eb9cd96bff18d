// The keyboard, and the waits that poll it: a poll may sleep until the
// waiting caller next needs the clock, a key, or something that ends the run.
#pragma once

#include <limits>
#include <string>

namespace slidaroo {

// Clock needs for KeyInput::SetClockNeed, in seconds as ClockSeconds() gives
// them: a plain poll whose caller may look at the clock on every tick, and a
// wait that ends by a key alone.
inline constexpr double kEveryTick = -std::numeric_limits<double>::infinity();
inline constexpr double kNoClockNeed = std::numeric_limits<double>::infinity();

class KeyInput {
 public:
  virtual ~KeyInput() = default;

  // Said just before each PollKey: the wait that polls looks at the clock
  // next only to see whether ClockSeconds() has become greater than
  // `seconds`. When no key is ready, that PollKey may block until the first
  // clock tick at which it has, or until a key, a blink edge, a resize or a
  // signal comes first; when it has already, the poll does not block (the
  // wait ends in this pass). kEveryTick: the caller may need every tick (a
  // plain poll, which blocks until the next tick at the most); kNoClockNeed:
  // it waits for a key alone. An input that ignores this keeps working: it
  // blocks no longer than the next tick, or not at all.
  virtual void SetClockNeed(double seconds) { (void)seconds; }

  // A key at once, or empty: one character, or byte 0 and the scan code.
  // When no key is ready, the poll may block as the last SetClockNeed allows
  // (with kEveryTick: until the next clock tick at the most).
  virtual std::string PollKey() = 0;

  // Ends the run at once (throws ProgramEnd) when something has asked for
  // its end that no poll has acted on yet: a signal that ends the program, a
  // terminal that is gone. Long work calls it between its steps.
  virtual void EndRunIfAsked() {}
};

}  // namespace slidaroo
