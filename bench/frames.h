// The screens a run shows, taken from the program itself on the headless
// console (video memory and cursor at each update), and the test that a
// terminal emulator shows one of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_file.h"

namespace slidekit {
class VtermScreen;
}

namespace slidaroo::bench {

// Runs the program in `folder` with these arguments on the headless console,
// typing the keys (in the program's key form) one a poll, and returns the
// screen at every update that changed something.
std::vector<Frame> CaptureFrames(const std::string& folder, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& keys);

// True when the terminal shows this frame as the program draws it with 256
// colours: glyphs, colours and the cursor. Blinking cells may be in either
// phase, visible or hidden, but all in the same one.
bool ShowsFrame(const slidekit::VtermScreen& terminal, const Frame& frame);

// Where the terminal differs from the frame, for a report: each row that
// differs (the frame's glyphs, blinking ones visible, beside the terminal's)
// and both cursors.
std::string FrameDifference(const slidekit::VtermScreen& terminal, const Frame& frame);

}  // namespace slidaroo::bench
