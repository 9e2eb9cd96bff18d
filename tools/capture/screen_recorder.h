// Recording screens of a program: it runs in an 80 x 25 pseudo-terminal of its
// own, its output goes into a terminal emulator (so every cell is kept as the
// program drew it, erased backgrounds included), and the user's terminal
// shows that screen in the PC's colours and glyphs, as it will be saved. A
// key that the program never sees saves the screen as the next s0.scp,
// s1.scp ... in a folder; a timer can save one every few seconds too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/cell_look.h"
#include "kit/screen_file.h"
#include "kit/tool_io.h"
#include "terminal/screen_renderer.h"

namespace slidekit {

struct RecordRequest {
  std::vector<std::string> command;  // the program and its arguments
  std::string folder = ".";          // where the screens go; made when missing
  double everySeconds = 0;           // also save one this often; 0: only on the key
  std::string keyName = "F12";       // the key that saves
  slidaroo::ColourDepth depth = slidaroo::ColourDepth::Ansi16;  // of the user's terminal
  slidaroo::RendererFeatures features;  // what the user's terminal offers the renderer
  // The terminal is asked whether it shows more colours than `depth`, as the
  // player asks it at the start of a full-screen run.
  bool askColours = false;
};

struct RecordResult {
  std::vector<std::string> saved;  // the files, in the order saved
  std::vector<std::string> failures;  // screens that could not be saved, and why
  bool commandEnded = false;       // the program ended by itself
  int commandStatus = 0;           // the program's exit status (128 + a signal)
  std::optional<int> commandSignal;  // the signal that ended the program
  std::optional<int> signal;       // the signal that ended the recording itself
};

// The byte sequences that terminals send for a key named F1 ... F12 (any
// letter case); empty for any other name.
std::vector<std::string> KeySequences(const std::string& keyName);

// The number the next screen of the folder gets: one more than the highest
// sN.scp there (any letter case), or 0.
int NextScreenNumber(const std::string& folder);

// Saves the screen as the first sN.scp in `folder` (ending in '/') from
// `number` on that no other file holds, taken exclusively even against other
// recorders saving there at the same time; `number` goes past it. Returns the
// path. Throws ToolError.
std::string SaveNumbered(const std::string& folder, int& number, const Image& image);

// Records with the terminal on standard input and output, which must be one
// of at least 80 columns; one of fewer than 26 rows shows the rows that fit
// (the status line over the last, below 25). The line that tells the user the key goes to standard
// output before the start; the terminal is handed back as it was at the end.
// Throws ToolError when the recording cannot start.
RecordResult RecordScreens(const RecordRequest& request, ToolIo& io);

}  // namespace slidekit
