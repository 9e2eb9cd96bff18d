// The information page is data: the segments of its 24 rows in the order they
// are written, each one text write in its own colours. The page is drawn with
// colour changes and text writes alone; the teletype rules of the console
// carry each segment on from where the one before it ended.
#include "info/information_screen.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "runtime/version.h"

namespace slidaroo {

namespace {

constexpr int kFrame = 1;  // blue, on colour and monochrome displays alike
constexpr int kWhite = 15;
constexpr int kBlack = 0;

struct PageSegment {
  int row;
  int column;
  int foreground;
  int background;
  std::string_view text;
  bool lineEnd;
};

// A frame line: full blocks at both ends, a half block (0xDF upper, 0xDC
// lower) in the 78 cells between.
template <char HalfBlock>
constexpr std::array<char, kScreenColumns> FrameLine() {
  std::array<char, kScreenColumns> line{};
  line.fill(HalfBlock);
  line.front() = line.back() = '\xDB';
  return line;
}

constexpr auto kUpperHalfLine = FrameLine<'\xDF'>();
constexpr auto kLowerHalfLine = FrameLine<'\xDC'>();
constexpr std::string_view kTopLine(kUpperHalfLine.data(), kUpperHalfLine.size());
constexpr std::string_view kBottomLine(kLowerHalfLine.data(), kLowerHalfLine.size());

constexpr std::array<PageSegment, 48> kPage = {{
    {1, 1, kFrame, 1, kTopLine, true},
    {2, 1, kFrame, 1, "\xDB", false},
    {2, 2, 15, 1, "          ", false},
    {2, 12, 14, 1, "Slidaroo", false},
    {2, 20, 15, 1, "   A Tovik demonstration program, free to copy and to share.", false},
    {2, 80, kFrame, 7, "\xDB", true},
    {3, 1, kFrame, 7, "\xDB", false},
    {3, 2, 15, 1, "        Version ", false},
    {3, 18, 15, 1, kVersionText, false},
    {3, 22, 15, 1, "   released ", false},
    {3, 34, 15, 1, "Dec  4, 90", false},
    {3, 44, 15, 1, "   Written by the Tovik demo team   ", false},
    {3, 80, kFrame, 7, "\xDB", true},
    {4, 1, kFrame, 7, kTopLine, true},
    {5, 1, kFrame, 7, "\xDB  Displays a series of screens captured with Mitten Software's Screen Builder \xDB", true},
    {6, 1, kFrame, 7, "\xDB  or the Tovik Grabtex utility.  The screen names must be in the range of S1  \xDB", true},
    {7, 1, kFrame, 7, "\xDB  to S999 (the number to display can be set using the command lines below).   \xDB", true},
    {8, 1, kFrame, 7, "\xDB  The screens must have the extension .SCP (the extension used by the screen  \xDB", true},
    {9, 1, kFrame, 7, "\xDB  capture utility).  If a banner screen is available (Banner.SCP) the demo    \xDB", true},
    {10, 1, kFrame, 7, "\xDB  will begin with that screen upon startup.  If the demo is being run on a    \xDB", true},
    {11, 1, kFrame, 7, "\xDB  monochrome system, Slidaroo alters the colors used in a non-standard way    \xDB", true},
    {12, 1, kFrame, 7, "\xDB  that usually produces the desired effect.  To use Slidaroo, capture the     \xDB", true},
    {13, 1, kFrame, 7, "\xDB  screens from your software naming the .SCP files S1, S2, etc. and then set  \xDB", true},
    {14, 1, kFrame, 7, "\xDB  Slidaroo for the count and desired timeout delay.  These are stored right   \xDB", true},
    {15, 1, kFrame, 7, "\xDB  in Slidaroo's DEMO.EXE file, so you just need DEMO.EXE and your screens.    \xDB", true},
    {16, 1, kFrame, 7, "\xDB  ", false},
    {16, 4, 15, 3, "   command        ", false},
    {16, 22, 1, 7, "   ", false},
    {16, 25, 15, 3, "  meaning                                             ", false},
    {16, 79, 1, 7, " \xDB", true},
    {17, 1, 1, 7, "\xDB ", false},
    {17, 3, 4, 7, " Demo                ", false},
    {17, 24, 1, 7, " Run the demo, starting with Banner.scp (if available), \xDB", true},
    {18, 1, 1, 7, "\xDB                       then S2.scp et cetera.  Banner would usually contain a \xDB", true},
    {19, 1, 1, 7, "\xDB                       welcome message and instructions for the user.         \xDB", true},
    {20, 1, 1, 7, "\xDB ", false},
    {20, 3, 4, 7, " Demo TimeOut        ", false},
    {20, 24, 1, 7, " Shows the current standard time delay between screens. \xDB", true},
    {21, 1, 1, 7, "\xDB ", false},
    {21, 3, 4, 7, " Demo TimeOut 30     ", false},
    {21, 24, 1, 7, " Sets the timeout to 30 seconds (can be 1 to 999).      \xDB", true},
    {22, 1, 1, 7, "\xDB ", false},
    {22, 3, 4, 7, " Demo Screens        ", false},
    {22, 24, 1, 7, " Shows the current screen count to display.             \xDB", true},
    {23, 1, 1, 7, "\xDB ", false},
    {23, 3, 4, 7, " Demo Screens 10     ", false},
    {23, 24, 1, 7, " Sets Demo to display screens S1 to S10 (max 99)        \xDB", false},
    {24, 1, 1, 7, kBottomLine, false},
}};

constexpr bool ActsInsteadOfShowing(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31);
}

// The segments fill rows 1-24 edge to edge, each starting where the one
// before it ended, and none holds a byte that would act instead of showing:
// so the page is drawn without a cursor move and nothing ever scrolls.
constexpr bool SegmentsTileThePage() {
  int row = 1;
  int column = 1;
  for (const PageSegment& s : kPage) {
    if (column > kScreenColumns) {  // a row written to its end goes on on the next row
      ++row;
      column = 1;
    }
    if (s.row != row || s.column != column) return false;
    for (char c : s.text)
      if (ActsInsteadOfShowing(c)) return false;
    column += static_cast<int>(s.text.size());
    if (column > kScreenColumns + 1) return false;
    if (s.lineEnd) {
      if (column != kScreenColumns + 1) return false;
      ++row;
      column = 1;
    }
  }
  return row == 24 && column == kScreenColumns + 1 && !kPage.back().lineEnd;
}
static_assert(SegmentsTileThePage());

}  // namespace

void ShowInformationScreen() {
  SetColor(kWhite, kBlack);
  ClearScreen();
  int foreground = kWhite;
  int background = kBlack;
  for (const PageSegment& s : kPage) {
    if (s.foreground != foreground || s.background != background) {
      SetColor(s.foreground, s.background);
      foreground = s.foreground;
      background = s.background;
    }
    WriteText(s.text, s.lineEnd);
  }
  SetColor(kWhite, kBlack);
  // Any one key; there is no time limit.
  while (PollKeyUntil(kNoClockNeed).empty()) {
  }
  EndProgram();
}

}  // namespace slidaroo
