// A show as a terminal recording (asciicast version 2): a header for an 80 x 25
// terminal, then the bytes that the player's terminal renderer writes for the
// unattended show, each at the moment it writes them (or that moment divided
// by a speed), blink edges included, ending with the report; or, plain, the
// bytes of the same renderer drawing the same cells with cursor moves,
// renditions and glyphs alone.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/show_timeline.h"

namespace slidekit {

// The terminals a recording can be made for.
enum class CastTerminal {
  Palette256,  // TERM=xterm-256color: the nearest colours of the 256-colour palette
  TrueColour,  // the same with COLORTERM=truecolor: the exact PC colours
};

// "xterm-256color" or "truecolor"; nothing for any other name.
std::optional<CastTerminal> CastTerminalNamed(const std::string& name);

// How a recording is made: for which terminal and display, and how fast.
struct CastOptions {
  CastTerminal terminal = CastTerminal::Palette256;
  bool mono = false;
  double speed = 1;  // every time of the show divided by it
  // Only absolute cursor moves, renditions and glyphs, for players that know
  // no more: no repeat, no erase, no cursor shape or visibility, no mode
  // switched. The same cells as the player's own bytes draw.
  bool plain = false;
};

// The recording, one JSON line for the header and one for each write; the
// display as the timeline's settings say.
std::string MakeCast(const ShowTimeline& timeline, CastTerminal terminal, double speed = 1);

// The same recording made as the show runs: the header at once, then the
// lines of each update as it comes, handed to `write`.
class CastStream {
 public:
  using Writer = std::function<void(std::string_view)>;
  CastStream(const CastOptions& options, Writer write);
  ~CastStream();
  void Add(const DisplayUpdate& update);
  void End(std::int64_t endTick);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace slidekit
