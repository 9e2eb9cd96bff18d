// The user's keys on their way to the recorded program. The bytes the user's
// terminal sends are read as the player reads them (its key decoder: a
// sequence split over reads is one key, a lone Esc is Esc after a quiet time,
// a terminal's answer is never a key), and each key goes to the program as
// its own terminal sends it in the modes the program set: an arrow as
// ESC [ B or, after the program asked for application cursor keys, ESC O B;
// the keypad as digits or as its application sequences; a paste between the
// bracketed paste marks only when the program asked for them. Characters,
// and every sequence the decoder has no name for, go on as they were typed.
// The save key goes nowhere: it is counted.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/vterm_screen.h"
#include "terminal/key_decoder.h"

namespace slidekit {

class TypedKeys {
 public:
  // saveKey: the function key (1 to 12) that saves a screen, unmodified.
  // terminalKeys: the user's terminal's own sequences, as the player has them.
  TypedKeys(int saveKey, std::vector<slidaroo::KeySequence> terminalKeys);

  // Bytes typed at `now` (monotonic seconds).
  void Feed(std::string_view bytes, double now);
  // What waits for a quiet time (a lone Esc, a part of a sequence) is decided
  // once it has come by `now`.
  void Decide(double now);
  // When the bytes waiting will be decided without more input.
  std::optional<double> DecisionTime() const { return decoder_.DecisionTime(); }

  // The keys decided so far as the program's terminal (`screen`, in the modes
  // the program set) sends them, in the order typed; `presses` counts the
  // save key among them.
  std::string TakeForProgram(VtermScreen& screen, int& presses);

  // The user's terminal's answers, kept apart from the keys.
  std::optional<slidaroo::TerminalAnswer> NextAnswer();
  void Expect(slidaroo::AnswerKind kind, double until) { decoder_.Expect(kind, until); }
  int Awaited(slidaroo::AnswerKind kind, double now) const { return decoder_.Awaited(kind, now); }

 private:
  struct Key {
    std::string key;    // as the decoder names it: a character, or byte 0 and a scan code
    std::string bytes;  // the bytes it came from
  };
  // Takes what the decoder made of the bytes so far; `byte` is the one just
  // fed (none after a quiet time).
  void Collect(std::optional<char> byte, double now);

  slidaroo::KeyDecoder decoder_;
  std::string saveKey_;
  std::string pending_;  // the bytes of what the decoder has not decided yet
  std::deque<Key> keys_;
  std::deque<slidaroo::TerminalAnswer> answers_;
};

}  // namespace slidekit
