// The information page, cell by cell and colour by colour, and its wait for
// one key.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/error_trap.h"
#include "console/code_page_437.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "info/information_screen.h"

namespace slidaroo {
namespace {

using namespace std::string_literals;

// Takes a string, not a char, because a frame glyph such as ▀ is three bytes in UTF-8; a count of
// zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The 24 rows of the page as they show, in UTF-8.
const std::array<std::string, 24> kPageRows = {
    "█" + Repeat("▀", 78) + "█",
    "█          Slidaroo   A Tovik demonstration program, free to copy and to share.█",
    "█        Version 1.00   released Dec  4, 90   Written by the Tovik demo team   █",
    "█" + Repeat("▀", 78) + "█",
    "█  Displays a series of screens captured with Mitten Software's Screen Builder █",
    "█  or the Tovik Grabtex utility.  The screen names must be in the range of S1  █",
    "█  to S999 (the number to display can be set using the command lines below).   █",
    "█  The screens must have the extension .SCP (the extension used by the screen  █",
    "█  capture utility).  If a banner screen is available (Banner.SCP) the demo    █",
    "█  will begin with that screen upon startup.  If the demo is being run on a    █",
    "█  monochrome system, Slidaroo alters the colors used in a non-standard way    █",
    "█  that usually produces the desired effect.  To use Slidaroo, capture the     █",
    "█  screens from your software naming the .SCP files S1, S2, etc. and then set  █",
    "█  Slidaroo for the count and desired timeout delay.  These are stored right   █",
    "█  in Slidaroo's DEMO.EXE file, so you just need DEMO.EXE and your screens.    █",
    "█     command             meaning                                              █",
    "█  Demo                 Run the demo, starting with Banner.scp (if available), █",
    "█                       then S2.scp et cetera.  Banner would usually contain a █",
    "█                       welcome message and instructions for the user.         █",
    "█  Demo TimeOut         Shows the current standard time delay between screens. █",
    "█  Demo TimeOut 30      Sets the timeout to 30 seconds (can be 1 to 999).      █",
    "█  Demo Screens         Shows the current screen count to display.             █",
    "█  Demo Screens 10      Sets Demo to display screens S1 to S10 (max 99)        █",
    "█" + Repeat("▄", 78) + "█",
};

// The colours of a row: from each listed column on, this attribute.
struct ColourRun {
  // Counted from 1, as on the page. The run reaches up to the next run's column, or to the end of
  // the row.
  int column;
  std::uint8_t attribute;
};

// Rows count from 1. Each list begins at column 1 and rises, which ExpectedAttribute relies on: it
// leaves no cell uncovered and lets a later run override an earlier one.
std::vector<ColourRun> RowColours(int row) {
  // An attribute holds the background in its high four bits and the foreground in the low four:
  // 0x1E is colour 14 on colour 1.
  constexpr std::uint8_t kFrameOnBlue = 0x11, kFrameOnGrey = 0x71, kWhiteOnBlue = 0x1F, kYellowOnBlue = 0x1E,
                         kWhiteOnCyan = 0x3F, kRedOnGrey = 0x74;
  switch (row) {
    case 1: return {{1, kFrameOnBlue}};
    case 2: return {{1, kFrameOnBlue}, {2, kWhiteOnBlue}, {12, kYellowOnBlue}, {20, kWhiteOnBlue}, {80, kFrameOnGrey}};
    case 3: return {{1, kFrameOnGrey}, {2, kWhiteOnBlue}, {80, kFrameOnGrey}};
    case 16: return {{1, kFrameOnGrey}, {4, kWhiteOnCyan}, {22, kFrameOnGrey}, {25, kWhiteOnCyan}, {79, kFrameOnGrey}};
    // These rows open with a command, shown in columns 3 to 23. Rows 18 and 19 only carry on the
    // text of row 17, so they fall to the default.
    case 17: case 20: case 21: case 22: case 23: return {{1, kFrameOnGrey}, {3, kRedOnGrey}, {24, kFrameOnGrey}};
    // Row 25 lies below the 24 rows of the page and must be blank in colour 15 on 0, the colours
    // set before the screen is cleared.
    case 25: return {{1, 0x0F}};
    default: return {{1, kFrameOnGrey}};
  }
}

// The last run that starts at or before the column wins. For row 2, column 15, the runs at 1, 2
// and 12 apply in turn and leave 0x1E; the run at 20 is not reached.
std::uint8_t ExpectedAttribute(int row, int column) {
  std::uint8_t attribute = 0;
  for (const ColourRun& run : RowColours(row))
    if (column >= run.column) attribute = run.attribute;
  return attribute;
}

// Shows the page; the status it ends with.
int Show() {
  // The page ends by throwing ProgramEnd, so a plain return is itself a failure. ADD_FAILURE
  // records it because the ASSERT macros cannot be used in a function that returns a value.
  try {
    ShowInformationScreen();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  ADD_FAILURE() << "ShowInformationScreen returned";
  return -1;
}

// A screen full of 'x' in yellow on magenta, so that anything left over shows.
VideoMemory OldScreen() {
  VideoMemory video;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) video.Put(r, c, 'x', 0x5E);
  return video;
}

// One parameter of the page test. The name becomes part of the test's name, so it must be unique
// and hold only characters GoogleTest accepts there.
struct Start {
  const char* name;
  HeadlessBackend::Options options;
};

std::vector<Start> Starts() {
  std::vector<Start> starts;
  HeadlessBackend::Options o;
  starts.push_back({"AtRow1", o});
  o.startCursor = {25, 40};
  starts.push_back({"AtRow25", o});
  o.startCursor = {12, 80};
  starts.push_back({"InMidScreen", o});
  // The options object is reused from case to case; this reset keeps the cursor of the case before
  // out of the stream case.
  o = {};
  o.stream = true;
  starts.push_back({"AsAStreamOfLines", o});
  o = {};
  o.monochrome = true;
  starts.push_back({"OnAMonochromeDisplay", o});
  return starts;
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Start& start, std::ostream* os) { *os << start.name; }

class InformationPage : public ::testing::TestWithParam<Start> {};

// Every start must give the same page: the expected characters and attributes do not depend on the
// parameter, not even for the monochrome display or the stream.
TEST_P(InformationPage, ShowsEveryCellOfThePageInItsColours) {
  HeadlessBackend backend(GetParam().options);
  backend.SetInitialVideo(OldScreen());
  // Queued before the page is shown, so that its wait for a key can end within Show.
  backend.PushKey("k");
  StartConsole(backend);
  ResetErrorTrap();
  EXPECT_EQ(Show(), 0);
  for (int row = 1; row <= kScreenRows; ++row) {
    // Conversion turns each glyph into one byte, so that an index into the string is a column.
    const std::string expected = row <= 24 ? Utf8ToCodePage437(kPageRows[static_cast<std::size_t>(row - 1)])
                                           : std::string(80, ' ');
    // Stops at a mistyped row of the table before the loop below could index past its end.
    ASSERT_EQ(expected.size(), 80u) << "row " << row << " of the expected page";
    for (int column = 1; column <= kScreenColumns; ++column) {
      // The loops count from 1, the video memory from 0.
      EXPECT_EQ(ConsoleVideo().Character(row - 1, column - 1),
                static_cast<std::uint8_t>(expected[static_cast<std::size_t>(column - 1)]))
          << "row " << row << " column " << column;
      EXPECT_EQ(ConsoleVideo().Attribute(row - 1, column - 1), ExpectedAttribute(row, column))
          << "row " << row << " column " << column;
    }
  }
  // The bottom line ends the page without a line end: nothing scrolls.
  EXPECT_EQ(ConsoleCursor(), (Cursor{24, 81}));
  EXPECT_EQ(ConsoleAttribute(), 0x0F);
}

INSTANTIATE_TEST_SUITE_P(InformationScreen, InformationPage, ::testing::ValuesIn(Starts()),
                         [](const auto& test) { return std::string(test.param.name); });

// Walks the recorded console events: first the colour and the clear, then only drawing, then only
// key polls and the end of the program.
TEST(InformationScreen, DrawsWithColourChangesAndTextWritesAlone) {
  HeadlessBackend backend;
  backend.PushKey("k");
  StartConsole(backend);
  ResetErrorTrap();
  EXPECT_EQ(Show(), 0);
  const std::vector<ConsoleEvent>& events = backend.Events();
  // Guards the fixed indexes below.
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events[0].op, ConsoleOp::SetColor);
  EXPECT_EQ(std::pair(events[0].a, events[0].b), std::pair(15, 0));
  EXPECT_EQ(events[1].op, ConsoleOp::ClearScreen);
  // Starts from the colours event 0 has set, so that a needless repeat of 15 on 0 as the first
  // change is caught too.
  std::pair<int, int> colours{15, 0};
  bool drawing = true;
  std::size_t writes = 0;
  for (std::size_t i = 2; i < events.size(); ++i) {
    const ConsoleEvent& e = events[i];
    // The first poll ends the drawing for good; any write or colour change after it fails in the
    // else branch.
    if (e.op == ConsoleOp::PollKey) drawing = false;
    if (drawing) {
      ASSERT_TRUE(e.op == ConsoleOp::SetColor || e.op == ConsoleOp::WriteText) << "event " << i;
      if (e.op == ConsoleOp::SetColor) {
        // A colour change only where the colours change, and always both parts.
        EXPECT_NE(std::pair(e.a, e.b), colours) << "event " << i;
        EXPECT_TRUE(e.a >= 0 && e.b >= 0) << "event " << i;
        colours = {e.a, e.b};
      } else {
        ++writes;
        // The equality tests both directions: a missing line end fails as well as an extra one. A
        // sum of 81 means the text ends in column 80, as with one character at column 80.
        EXPECT_EQ(e.a == 1, e.row < 23 && (e.column + static_cast<int>(e.text.size()) == 81))
            << "a line end only after a segment that fills its row, up to row 22: event " << i;
      }
    } else {
      EXPECT_TRUE(e.op == ConsoleOp::PollKey || e.op == ConsoleOp::EndProgram) << "event " << i;
    }
  }
  EXPECT_EQ(colours, std::pair(15, 0));  // set back before the wait
  // RowColours lists 44 runs for rows 1 to 24, so a segment is not the same as a run of one
  // colour.
  EXPECT_EQ(writes, 48u);                // one write a segment
  EXPECT_EQ(events.back().op, ConsoleOp::EndProgram);
}

TEST(InformationScreen, AnyOneKeyEndsItAndNothingMoreIsRead) {
  // The s suffix keeps the leading zero byte of the two-byte extended keys; as plain C strings
  // they would be empty.
  for (const std::string& key : {"k"s, "\r"s, "\x1B"s, "\0;"s, "\0\x85"s, "\0H"s}) {
    HeadlessBackend backend;
    // The key comes ten seconds after the page is up; the wait has no limit.
    backend.PushKey(key, backend.Clock() + 10);
    // A second key that must stay in the queue; KeysLeft below shows that it was not taken.
    backend.PushKey("z");
    StartConsole(backend);
    ResetErrorTrap();
    EXPECT_EQ(Show(), 0);
    EXPECT_EQ(backend.KeysLeft(), 1u);
    const auto polls = backend.EventsOf(ConsoleOp::PollKey);
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(polls.back().text, key);
    EXPECT_GT(polls.size(), 100u);  // polled over and over while no key came
    // All polls but the last came back empty, so the key was taken by the very poll that ended the
    // wait.
    for (std::size_t i = 0; i + 1 < polls.size(); ++i) EXPECT_EQ(polls[i].text, "");
  }
}

}  // namespace
}  // namespace slidaroo
