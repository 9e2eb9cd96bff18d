// The emulated text adapter: the cursor, the current colours and the teletype
// rules of writing text, implemented once over the one video memory. A back
// end only shows the result.
#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/console_backend.h"
#include "runtime/error_trap.h"
#include "runtime/file_access.h"

namespace slidaroo {

namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kInitialAttribute = 0x07;

struct Adapter : AdapterState {
  Display* display = nullptr;
  TextStream* stream = nullptr;
  KeyInput* keys = nullptr;
  SecondsClock* clock = nullptr;
  ConsoleRecord* record = nullptr;  // null when no record is kept
};
static_assert(AdapterState{}.attribute == kInitialAttribute && AdapterState{}.userAttribute == kInitialAttribute);

Adapter adapter;

// Hands the record the event of `op` (as the operation begins: the cursor and
// colours now), its fields set by `fill`. Built only when a record is kept, so
// that a run on a terminal or a window never builds one.
template <typename Fill>
void Record(ConsoleOp op, Fill fill) {
  if (!adapter.record) return;
  ConsoleEvent e;
  e.op = op;
  e.row = adapter.cursor.row;
  e.column = adapter.cursor.column;
  e.attribute = adapter.attribute;
  fill(e);
  adapter.record->Record(e);
}

void Record(ConsoleOp op) {
  Record(op, [](ConsoleEvent&) {});
}

void EnterScreenMode() {
  if (adapter.screenMode) return;
  adapter.screenMode = true;
  adapter.cursor.row = 1;
  adapter.display->EnterScreenMode();
}

std::size_t CellIndex(int row, int column) { return static_cast<std::size_t>(row * kScreenColumns + column); }

// A cell written by the adapter's text rules, marked when it is in the user's
// colours.
void PutCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  adapter.video.Put(row, column, character, attribute);
  if (attribute == adapter.userAttribute) adapter.video.userColours.set(CellIndex(row, column));
}

// Rows 1-24 move up one row; row 24 becomes blank in the current colours and
// row 25 never moves.
void ScrollRows() {
  for (int r = 0; r < 23; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      const bool user = adapter.video.userColours[CellIndex(r + 1, c)];
      adapter.video.Put(r, c, adapter.video.Character(r + 1, c), adapter.video.Attribute(r + 1, c));
      adapter.video.userColours.set(CellIndex(r, c), user);
    }
  for (int c = 0; c < kScreenColumns; ++c) PutCell(23, c, kBlank, adapter.attribute);
}

// To column 1 of the next row; a line end on row 24 or 25 scrolls rows 1-24.
void NextLine() {
  adapter.pendingOutput = true;
  adapter.cursor.column = 1;
  if (!adapter.screenMode) {
    adapter.stream->StreamLineEnd();
    return;
  }
  if (adapter.cursor.row >= 24) {
    ScrollRows();
    adapter.cursor.row = 24;
  } else {
    ++adapter.cursor.row;
  }
}

void PutGlyph(std::uint8_t character) {
  if (adapter.cursor.column > kScreenColumns) NextLine();
  adapter.pendingOutput = true;
  if (adapter.screenMode)
    PutCell(adapter.cursor.row - 1, adapter.cursor.column - 1, character, adapter.attribute);
  else
    adapter.stream->StreamGlyph(character, adapter.attribute);
  ++adapter.cursor.column;
}

void ClearVideo() {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) PutCell(r, c, kBlank, adapter.attribute);
  adapter.cursor = {1, 1};
  adapter.pendingOutput = true;
}

void MoveStreamColumn(int column) {
  adapter.cursor.column = column;
  adapter.pendingOutput = true;
  adapter.stream->StreamColumn(column);
}

// The bytes that move the cursor or clear the screen, in a stream of lines:
// only the column is known there, so they act within the current line and
// never reach a row the program did not write. Cursor home is the start of
// the line, a clear ends the line (the cursor then stands at column 1 of an
// empty one), right past column 80 goes to the next line as on the screen,
// left stops at column 1, up and down keep the column. Plain lines, which
// cannot move a cursor, show these bytes as their glyphs.
bool ActInStream(std::uint8_t byte) {
  if (!adapter.stream->StreamMovesCursor()) return false;
  const int column = adapter.cursor.column;
  switch (byte) {
    case 11:
      MoveStreamColumn(1);
      return true;
    case 12:
      NextLine();
      return true;
    case 28:
      if (column >= kScreenColumns) NextLine();
      else MoveStreamColumn(column + 1);
      return true;
    case 29: {  // a cursor waiting after column 80 stands on column 80 first
      const int from = std::min(column, kScreenColumns);
      if (from > 1) MoveStreamColumn(from - 1);
      return true;
    }
    case 30:
    case 31:
      return true;
    default:
      return false;
  }
}

// The bytes that act instead of showing a glyph.
bool ActOnControl(std::uint8_t byte) {
  Cursor& k = adapter.cursor;
  if (!adapter.screenMode && (byte == 11 || byte == 12 || (byte >= 28 && byte <= 31))) return ActInStream(byte);
  switch (byte) {
    case 7:  // bell
      adapter.stream->Bell();
      adapter.pendingOutput = true;
      return true;
    case 9: {  // tab: blanks up to the next of columns 9, 17, 25, ...
      if (k.column > kScreenColumns) NextLine();
      const int stop = ((k.column - 1) / 8 + 1) * 8 + 1;
      while (k.column < stop && k.column <= kScreenColumns) PutGlyph(kBlank);
      return true;
    }
    case 10:  // line feed
    case 13:  // carriage return, which on this console is return and line feed
      NextLine();
      return true;
    case 11:  // cursor home
      EnterScreenMode();
      k = {1, 1};
      return true;
    case 12:  // clear screen
      EnterScreenMode();
      ClearVideo();
      return true;
    case 28:  // cursor right; past column 80 to the start of the next row
      EnterScreenMode();
      if (k.column >= kScreenColumns) {
        if (k.row < kScreenRows) k = {k.row + 1, 1};
      } else {
        ++k.column;
      }
      return true;
    case 29:  // cursor left; before column 1 to the end of the row above
      EnterScreenMode();
      if (k.column > kScreenColumns) k.column = kScreenColumns;
      if (k.column > 1)
        --k.column;
      else if (k.row > 1)
        k = {k.row - 1, kScreenColumns};
      return true;
    case 30:  // cursor up
      EnterScreenMode();
      if (k.row > 1) --k.row;
      return true;
    case 31:  // cursor down
      EnterScreenMode();
      if (k.row < kScreenRows) ++k.row;
      return true;
    default:
      return false;
  }
}

std::uint16_t DisplaySegment() { return adapter.displaySegment; }

}  // namespace

void StartConsole(const ConsoleParts& parts) {
  adapter = Adapter{};
  adapter.display = &parts.display;
  adapter.stream = &parts.stream;
  adapter.keys = &parts.keys;
  adapter.clock = &parts.clock;
  adapter.record = parts.record;
  adapter.displaySegment = parts.display.Monochrome() ? kMonochromeSegment : kColourSegment;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) adapter.video.Put(r, c, kBlank, kInitialAttribute);
  parts.display.Attach(adapter.video);
  adapter.video.touched.reset();
  // What the screen shows at start is the user's, in the user's colours.
  adapter.userAttribute = adapter.video.Attribute(kScreenRows - 2, kScreenColumns - 1) & 0x7F;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c)
      adapter.video.userColours.set(CellIndex(r, c), adapter.video.Attribute(r, c) == adapter.userAttribute);
  adapter.screenMode = !parts.display.StartsAsStream();
  if (adapter.screenMode) {
    adapter.cursor = parts.display.StartCursor();
    // Started on row 25, the console first scrolls rows 1-24 and writes from row 24.
    if (adapter.cursor.row == kScreenRows) {
      ScrollRows();
      adapter.cursor.row = 24;
    }
  }
}

void StartConsole(ConsoleBackend& backend, ConsoleRecord* record) {
  StartConsole({backend, backend, backend, backend, record});
}

namespace {

// The column a stream starts at is asked for only when the first text is
// written to it, so a run that addresses the whole screen never asks.
void LearnStreamColumn() {
  if (adapter.screenMode || adapter.streamColumnKnown) return;
  adapter.streamColumnKnown = true;
  adapter.cursor.column = adapter.stream->StreamStartColumn();
}

// A text that does not fit in the rest of the row starts on the next one.
void StartWrite(std::size_t length) {
  LearnStreamColumn();
  if (adapter.cursor.column > 1 && adapter.cursor.column - 1 + static_cast<int>(length) > kScreenColumns)
    NextLine();
}

}  // namespace

void SetColor(std::optional<int> foreground, std::optional<int> background) {
  Record(ConsoleOp::SetColor, [&](ConsoleEvent& e) {
    e.a = foreground.value_or(-1);
    e.b = background.value_or(-1);
  });
  if ((foreground && (*foreground < 0 || *foreground > 31)) ||
      (background && (*background < 0 || *background > 15))) {
    RecordFailure("Illegal function call", " in SetColor");
    return;
  }
  std::uint8_t a = adapter.attribute;
  if (foreground) a = static_cast<std::uint8_t>((a & 0x70) | (*foreground & 15) | (*foreground >= 16 ? 0x80 : 0));
  if (background) a = static_cast<std::uint8_t>((a & 0x8F) | ((*background & 7) << 4));
  adapter.attribute = a;
}

void MoveCursor(int row, int column) {
  Record(ConsoleOp::MoveCursor, [&](ConsoleEvent& e) {
    e.a = row;
    e.b = column;
  });
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    RecordFailure("Illegal function call", " in MoveCursor");
    return;
  }
  EnterScreenMode();
  adapter.cursor = {row, column};
}

void WriteText(std::string_view text, bool lineEnd) {
  Record(ConsoleOp::WriteText, [&](ConsoleEvent& e) {
    e.text = std::string(text);
    e.a = lineEnd ? 1 : 0;
  });
  StartWrite(text.size());
  for (char ch : text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (!ActOnControl(byte)) PutGlyph(byte);
  }
  if (lineEnd) NextLine();
}

std::string FormatNumber(double number) {
  char digits[64];
  const double magnitude = std::fabs(number);
  if (magnitude == std::floor(magnitude) && magnitude < 1e15) {
    std::snprintf(digits, sizeof digits, "%.0f", magnitude);
  } else {
    // Up to seven significant digits, as a single-precision number prints.
    std::snprintf(digits, sizeof digits, "%.7G", magnitude);
  }
  std::string text(digits);
  if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);  // ".5", not "0.5"
  return std::string(number < 0 ? "-" : " ") + text + " ";
}

void WriteNumber(double number, bool lineEnd) {
  const std::string form = FormatNumber(number);
  Record(ConsoleOp::WriteNumber, [&](ConsoleEvent& e) {
    e.text = form;
    e.a = lineEnd ? 1 : 0;
    e.value = number;
  });
  StartWrite(form.size());
  for (char ch : form) PutGlyph(static_cast<std::uint8_t>(ch));
  if (lineEnd) NextLine();
}

void ClearScreen() {
  Record(ConsoleOp::ClearScreen);
  EnterScreenMode();
  ClearVideo();
}

void KeepFinalLine(std::string_view text, bool failure) {
  if (adapter.display) adapter.display->KeepFinalLine(text, failure);
}

bool KeepFinalScreenInSight() {
  if (!adapter.display) return false;
  return adapter.display->KeepFinalScreenInSight(adapter.cursor);
}

void FlushConsole() {
  if (!adapter.display) return;
  adapter.display->Flush(adapter.cursor, adapter.screenMode);
  adapter.pendingOutput = false;
}

AdapterState SaveAdapterState() { return adapter; }

void RestoreAdapterState(const AdapterState& state) { static_cast<AdapterState&>(adapter) = state; }

void EndRunIfAsked() {
  if (adapter.keys) adapter.keys->EndRunIfAsked();
}

std::string PollKey() { return PollKeyUntil(kEveryTick); }

std::string PollKeyUntil(double deadline) {
  if (adapter.pendingOutput) {
    adapter.display->FlushBeforePoll(adapter.cursor, adapter.screenMode);
    adapter.pendingOutput = false;
  }
  adapter.keys->SetClockNeed(deadline);
  std::string key = adapter.keys->PollKey();
  Record(ConsoleOp::PollKey, [&](ConsoleEvent& e) {
    e.text = key;
    e.value = deadline;
  });
  return key;
}

float ClockSeconds() {
  const auto seconds = static_cast<float>(adapter.clock->ClockSeconds());
  Record(ConsoleOp::ClockSeconds, [&](ConsoleEvent& e) { e.value = seconds; });
  return seconds;
}

std::uint8_t ReadCellAttribute(int row, int column) {
  const bool inside = row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
  const std::uint8_t attribute = inside ? adapter.video.Attribute(row - 1, column - 1) : 0;
  Record(ConsoleOp::ReadCellAttribute, [&](ConsoleEvent& e) {
    e.a = row;
    e.b = column;
    e.c = attribute;
  });
  if (!inside) RecordFailure("Illegal function call", " in ReadCellAttribute");
  return attribute;
}

void WriteVideoByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  Record(ConsoleOp::WriteVideoByte, [&](ConsoleEvent& e) {
    e.a = segment;
    e.b = offset;
    e.c = value;
  });
  EnterScreenMode();
  // A store outside the display's buffer goes nowhere.
  if (segment != DisplaySegment() || offset >= kVideoBytes) return;
  adapter.video.Store(offset, value);
  adapter.pendingOutput = true;
}

void WriteVideoBytes(std::uint16_t segment, std::span<const std::uint16_t> offsets, const std::uint8_t* source) {
  // A kept record holds every store; otherwise the stores into the display's
  // buffer go straight in, with the checks of one store made once.
  if (adapter.record || offsets.empty() || segment != DisplaySegment()) {
    for (const std::uint16_t offset : offsets) WriteVideoByte(segment, offset, source[offset]);
    return;
  }
  EnterScreenMode();
  VideoMemory& video = adapter.video;
  for (const std::uint16_t offset : offsets) {
    if (offset >= kVideoBytes) continue;
    video.bytes[offset] = source[offset];
    video.touched.set(offset / 2);
    video.userColours.reset(offset / 2);
  }
  adapter.pendingOutput = true;
}

void WriteVideoImage(std::uint16_t segment, std::span<const std::uint16_t> offsets, const std::uint8_t* source) {
  if (adapter.record || segment != DisplaySegment()) {
    WriteVideoBytes(segment, offsets, source);
    return;
  }
  EnterScreenMode();
  VideoMemory& video = adapter.video;
  std::copy(source, source + kVideoBytes, video.bytes.begin());
  video.touched.set();
  video.userColours.reset();
  adapter.pendingOutput = true;
}

std::uint8_t ReadVideoByte(std::uint16_t segment, std::uint16_t offset) {
  const std::uint8_t value = segment == DisplaySegment() && offset < kVideoBytes ? adapter.video.bytes[offset] : 0;
  Record(ConsoleOp::ReadVideoByte, [&](ConsoleEvent& e) {
    e.a = segment;
    e.b = offset;
    e.c = value;
  });
  return value;
}

void EndProgram() {
  Record(ConsoleOp::EndProgram);
  CloseAllFiles();
  throw ProgramEnd{0};
}

const VideoMemory& ConsoleVideo() { return adapter.video; }
Cursor ConsoleCursor() { return adapter.cursor; }
std::uint8_t ConsoleAttribute() { return adapter.attribute; }
bool ConsoleInScreenMode() { return adapter.screenMode; }

}  // namespace slidaroo
