// The back end for a window of its own, where the program has no terminal but
// a graphical display: the 80 x 25 screen drawn with the built-in VGA font at
// a whole-number scale, blinking cells and cursor, the keys of the PC, and
// waits that block in SDL's event wait.
#pragma once

#include <memory>
#include <string>

#include "console/console_backend.h"
#include "console/screen_pixels.h"

namespace slidaroo {

// How the window is asked for, from the environment: NO_COLOR (a monochrome
// display) and SLIDAROO_WINDOW, words joined by commas: "fullscreen" fills
// the display, "dots9" draws the cells nine dots wide as the VGA's text mode
// does (720 x 400 at 1x), as in "fullscreen,dots9". Other words ask nothing.
struct WindowSettings {
  bool monochrome = false;
  bool fullscreen = false;
  int cellWidth = kGlyphWidth;  // 8, or kNineDotCellWidth
  bool operator==(const WindowSettings&) const = default;
};

// Pre: the values of NO_COLOR and SLIDAROO_WINDOW, null when unset.
WindowSettings ReadWindowSettings(const char* noColor, const char* windowMode);

// The window opens when the run first asks for the full screen; a display
// that cannot be reached then gives the one line of refusal.
std::unique_ptr<ConsoleBackend> CreateWindowBackend(WindowSettings settings);

}  // namespace slidaroo
