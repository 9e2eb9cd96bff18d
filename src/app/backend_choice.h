// Which back end shows the run: the terminal, or a window of its own when the
// program was started with no terminal at all (from a file manager or a
// desktop launcher) on a graphical display.
#pragma once

namespace slidaroo {

enum class BackendKind { kTerminal, kWindow };

// What the process found at start.
struct StartSurroundings {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  const char* display = nullptr;         // DISPLAY, null when unset
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY, null when unset
};

// The window for a run that draws the whole screen (the demo, the
// information page) when neither standard input nor standard output is a
// terminal and a display is named; the terminal otherwise, so the settings
// commands and error lines never open a window.
// (RunDrawsFullScreen of program.h tells which runs draw the whole screen.)
BackendKind ChooseBackend(bool drawsFullScreen, const StartSurroundings& surroundings);

}  // namespace slidaroo
