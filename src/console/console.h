// The text console: an 80x25 screen in the PC character set, a keyboard polled
// without waiting, a seconds clock and byte access to the text video buffer.
// Rows and columns are 1-based. The operations act on the console started last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>

#include "console/console_event.h"
#include "console/display.h"
#include "console/key_input.h"
#include "console/seconds_clock.h"
#include "console/text_stream.h"
#include "console/video_memory.h"

namespace slidaroo {

class ConsoleBackend;

inline constexpr std::uint16_t kMonochromeSegment = 0xB000;
inline constexpr std::uint16_t kColourSegment = 0xB800;

// Ends the program: thrown by EndProgram and by the terminal when it must end
// the run, caught by the program's entry.
struct ProgramEnd {
  int status = 0;
};

// What the console works through, one concern each: often one back end that
// is all of them, or a test double for one beside the headless back end.
// With a record, every operation is handed to it as an event; without one, no
// event is built.
struct ConsoleParts {
  Display& display;
  TextStream& stream;
  KeyInput& keys;
  SecondsClock& clock;
  ConsoleRecord* record = nullptr;
};

// Starts the console on these parts for the run; resets the adapter (video
// memory, cursor, colours light grey on black) and attaches its video memory
// to the display.
void StartConsole(const ConsoleParts& parts);
// The same with every part from one back end.
void StartConsole(ConsoleBackend& backend, ConsoleRecord* record = nullptr);

// Foreground 0-31 (16-31 blink), background 0-15 (8-15 show as 0-7); an
// omitted part stays. Out of range is an "Illegal function call".
void SetColor(std::optional<int> foreground, std::optional<int> background = std::nullopt);
void MoveCursor(int row, int column);
void WriteText(std::string_view text, bool lineEnd);
// Sign (blank, or "-" below zero), digits, one blank: 30 gives " 30 ".
void WriteNumber(double number, bool lineEnd);
void ClearScreen();
std::string PollKey();
// PollKey for a wait that looks at the clock next only to see whether
// ClockSeconds() is greater than `deadline` (kNoClockNeed: a wait for a key
// alone). The result is what PollKey gives; the back end may sleep until the
// clock passes the deadline instead of waking at every tick.
std::string PollKeyUntil(double deadline);
float ClockSeconds();
std::uint8_t ReadCellAttribute(int row, int column);
void WriteVideoByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
// WriteVideoByte(segment, offset, source[offset]) for each offset in turn, as
// a copy of a whole screen image in a chosen order does it. Pre: every offset
// is below the size of `source`.
void WriteVideoBytes(std::uint16_t segment, std::span<const std::uint16_t> offsets, const std::uint8_t* source);
// The same for a whole screen image: `offsets` holds every offset of the
// display's buffer once, in the order of the stores. Only a kept record sees
// the order; otherwise the image is copied at once, as the stores in any
// order would leave it. Pre: `source` holds the image's kVideoBytes bytes.
void WriteVideoImage(std::uint16_t segment, std::span<const std::uint16_t> offsets, const std::uint8_t* source);
std::uint8_t ReadVideoByte(std::uint16_t segment, std::uint16_t offset);
// Closes all files and ends the program with status 0; screen and cursor stay.
[[noreturn]] void EndProgram();

// The form WriteNumber writes, without the line end.
std::string FormatNumber(double number);

// What the adapter holds, for the program's entry, the back ends and tests.
const VideoMemory& ConsoleVideo();
Cursor ConsoleCursor();
std::uint8_t ConsoleAttribute();
bool ConsoleInScreenMode();
// Hands the run's last line (the end-of-run report, or an unhandled error's
// line when `failure`) to the display, for one that does not stay after the
// run; the text is written to the screen as usual besides.
void KeepFinalLine(std::string_view text, bool failure);
// The failure report stands on the screen: a display that closes when the
// run ends keeps it in sight for a while first (Display::KeepFinalScreenInSight).
// True when the viewer ended that with Esc or by closing the window.
bool KeepFinalScreenInSight();
// Brings the display up to date (at exit, and before a poll).
void FlushConsole();
// What the adapter holds of a run besides the parts it works through: a
// driver that takes a run up again where it stood saves it, and puts it back
// on a console started since.
struct AdapterState {
  VideoMemory video;
  Cursor cursor;
  std::uint8_t attribute = 0x07;
  // The colours of the user's screen as the cell read at start reports them
  // (without the blink bit, which SetColor never gives a background).
  std::uint8_t userAttribute = 0x07;
  bool screenMode = true;  // false while output is a stream of lines
  bool streamColumnKnown = false;
  bool pendingOutput = false;
  std::uint16_t displaySegment = kColourSegment;
};
AdapterState SaveAdapterState();
void RestoreAdapterState(const AdapterState& state);

// Ends the run at once (ProgramEnd) when a signal or a lost display has asked
// for its end: long work that polls no key (a search through a large file)
// calls it between its steps. Nothing happens before a console is started.
void EndRunIfAsked();

}  // namespace slidaroo
