// One exact screen of a running tmux pane. `capture-pane` alone loses what a
// program erased rather than wrote (a background drawn by erasing, a bar of
// colour to the line's end), so the pane is read as tmux draws it: a
// read-only client that leaves the window's size alone is attached in a
// pseudo-terminal of the window's size, its output goes into a terminal
// emulator, and the pane's rectangle is read from there. Its text is checked
// against `capture-pane`, so a half-drawn screen is never taken.
#pragma once

#include <string>

#include "kit/screen_file.h"

namespace slidekit {

struct GrabRequest {
  std::string target;      // a tmux target pane; empty: tmux's current pane
  std::string socketName;  // tmux -L; empty: not given
  std::string socketPath;  // tmux -S; empty: not given
  bool crop = false;       // take the top-left 80 x 25 of a pane of another size
};

struct GrabResult {
  Image image{};
  int replaced = 0;       // characters without a code page 437 glyph, now "?"
  bool settled = true;    // false: the pane kept changing while it was read
};

// Throws ToolError: no tmux, no such pane, a pane not on view, or (without
// crop) a pane that is not 80 x 25.
GrabResult GrabTmuxPane(const GrabRequest& request);

}  // namespace slidekit
