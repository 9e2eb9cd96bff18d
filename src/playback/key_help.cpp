#include "playback/key_help.h"

#include <array>
#include <string>

#include "console/console.h"

namespace slidaroo {

namespace {

// Byte 0x04 is the small diamond of the PC character set.
constexpr std::string_view kPatternGroup = " \x04> ";
constexpr int kPatternGroups = 20;

// The box, 1-based; every other position of the overlay follows from these.
constexpr int kTop = 7;
constexpr int kBottom = 18;
constexpr int kLeft = 22;
constexpr int kRight = 59;

// Byte 0xF8 is the degree sign.
constexpr std::string_view kTitle = "Tovik Slidaroo\xF8 Help";
constexpr std::string_view kMakersNotice = "Copyright 1990 Tovik Softworks.";

struct KeyLine {
  std::string_view key;      // right-aligned in 9 characters
  std::string_view meaning;
};
constexpr std::array<KeyLine, 6> kKeyLines{{
    {"       F1", "Call this help page"},
    {"      Esc", "Exit Slidaroo"},
    {"     Home", "Rewind the demo"},
    {"     PgUp", "Go back one page"},
    {"    Space", "Freeze the display"},
    {"any other", "go to the next page"},
}};

static_assert(kTitle.size() == 20);
static_assert(kMakersNotice.size() == 31);

void DrawPattern() {
  SetColor(0, 7);
  std::string line;
  for (int i = 0; i < kPatternGroups; ++i) line += kPatternGroup;
  // Each row starts two characters further into the pattern than the one above.
  for (int row = 1; row <= 25; ++row) {
    MoveCursor(row, 1);
    WriteText(line, false);
    line = line.substr(2) + line.substr(0, 2);
  }
}

void DrawBoxAndShadow() {
  const std::string blankLine(kRight - kLeft, ' ');
  SetColor(15, 1);
  for (int row = kTop; row <= kBottom; ++row) {
    MoveCursor(row, kLeft);
    WriteText(blankLine, false);
  }
  SetColor(15, 0);
  MoveCursor(kBottom + 1, kLeft + 1);
  WriteText(blankLine, true);
  for (int row = kTop + 1; row <= kBottom + 1; ++row) {
    MoveCursor(row, kRight);
    WriteText(" ", false);
  }
}

void DrawTexts() {
  SetColor(15, 1);
  PrintAt(kTop + 1, kLeft + 9, kTitle);
  SetColor(14);
  for (std::size_t i = 0; i < kKeyLines.size(); ++i)
    PrintAt(kTop + 3 + static_cast<int>(i), kLeft + 3, kKeyLines[i].key);
  SetColor(11);
  for (std::size_t i = 0; i < kKeyLines.size(); ++i)
    PrintAt(kTop + 3 + static_cast<int>(i), kLeft + 15, kKeyLines[i].meaning);
  SetColor(15);
  PrintAt(kTop + 10, kLeft + 3, kMakersNotice);
}

}  // namespace

void PrintAt(int row, int column, std::string_view text) {
  MoveCursor(row, column);
  WriteText(text, false);
}

void ShowKeyHelp() {
  DrawPattern();
  DrawBoxAndShadow();
  DrawTexts();
  // Any key closes it, one already waiting included; the key has no other effect.
  while (PollKeyUntil(kNoClockNeed).empty()) {
  }
}

}  // namespace slidaroo
