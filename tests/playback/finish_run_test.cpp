// The end-of-run report in its success and its failure form.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "playback/finish_run.h"
#include "playback/playback_state.h"
#include "console/console.h"
#include "console/headless_backend.h"

namespace slidaroo {
namespace {

// Every cell of the starting screen shows 'o' in light cyan on red.
VideoMemory UserScreen() {
  VideoMemory video;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) video.Put(r, c, 'o', 0x4B);
  return video;
}

// Runs FinishRun; its status.
int Finish() {
  try {
    FinishRun();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  ADD_FAILURE() << "FinishRun returned";
  return -1;
}

std::string RowText(int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(ConsoleVideo().Character(row - 1, c - 1));
  return text;
}

struct SuccessCase {
  std::uint8_t userAttribute;  // the cell at row 24, column 80 at start
  std::uint8_t cleared;        // what the screen is cleared to
};

TEST(FinishRun, SuccessClearsToTheUsersColoursAndReportsOnRow1) {
  const std::string report = " Tovik Slidaroo 1.00 completed successfully.";
  // 0x9F: bright white on blue, without the blink, since background 9 shows as 1.
  for (const SuccessCase& sc : std::vector<SuccessCase>{{0x1E, 0x1E}, {0x07, 0x07}, {0x9F, 0x1F}}) {
    HeadlessBackend::Options options;
    options.startCursor = {17, 33};
    HeadlessBackend backend(options);
    backend.SetInitialVideo(UserScreen());
    StartConsole(backend);
    ResetErrorTrap();
    Playback.SavedForeground = static_cast<std::int16_t>(sc.userAttribute & 15);
    Playback.SavedBackground = static_cast<std::int16_t>(sc.userAttribute / 16);
    EXPECT_EQ(Finish(), 0);
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c) {
        const bool inReport = r == 0 && c < static_cast<int>(report.size());
        ASSERT_EQ(ConsoleVideo().Character(r, c), inReport ? report[static_cast<std::size_t>(c)] : ' ')
            << "row " << r + 1 << " column " << c + 1;
        ASSERT_EQ(ConsoleVideo().Attribute(r, c), inReport ? 0x0A : sc.cleared)
            << "row " << r + 1 << " column " << c + 1;
      }
    EXPECT_EQ(ConsoleCursor(), (Cursor{2, 1}));
    EXPECT_EQ(ConsoleAttribute(), 0x0A);  // the colours last set stay
  }
}

struct FailureCase {
  Cursor start;
  std::vector<std::pair<Cursor, std::string>> shown;
  Cursor cursor;
};

TEST(FinishRun, FailureReportsWhereTheCursorStandsAndClearsNothing) {
  const std::vector<FailureCase> cases = {
      {{10, 5}, {{{10, 5}, " Tovik Slidaroo 1.00 unable to proceed."}}, {11, 1}},
      // Each text is its own write: one that does not fit starts on the next row.
      {{10, 70}, {{{10, 70}, " Tovik "}, {{11, 1}, "Slidaroo 1.00 unable to proceed."}}, {12, 1}},
      // The line end on row 24 scrolls rows 1-24.
      {{24, 1}, {{{23, 1}, " Tovik Slidaroo 1.00 unable to proceed."}}, {24, 1}},
  };
  for (const FailureCase& fc : cases) {
    HeadlessBackend::Options options;
    options.startCursor = fc.start;
    HeadlessBackend backend(options);
    backend.SetInitialVideo(UserScreen());
    StartConsole(backend);
    ResetErrorTrap();
    ErrorFlag = -1;
    EXPECT_EQ(Finish(), 0);
    int reportCells = 0;
    for (const auto& [at, text] : fc.shown) {
      EXPECT_EQ(RowText(at.row, at.column, static_cast<int>(text.size())), text);
      for (int c = 0; c < static_cast<int>(text.size()); ++c)
        EXPECT_EQ(ConsoleVideo().Attribute(at.row - 1, at.column - 1 + c), 0x0C);
      reportCells += static_cast<int>(text.size());
    }
    // Everything else still shows the user's screen (or the blank row a scroll brought).
    int userCells = 0;
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c)
        userCells += ConsoleVideo().Character(r, c) == 'o' && ConsoleVideo().Attribute(r, c) == 0x4B;
    const int scrolledIn = fc.start.row == 24 ? kScreenColumns : 0;
    EXPECT_EQ(userCells, kScreenCells - reportCells - scrolledIn) << "from " << fc.start.row;
    EXPECT_EQ(ConsoleCursor(), fc.cursor);
    EXPECT_EQ(ConsoleAttribute(), 0x0C);
  }
}

TEST(FinishRun, ClosesEveryOpenFile) {
  HeadlessBackend backend;
  StartConsole(backend);
  ResetErrorTrap();
  const int file = OpenFile("/proc/self/exe", FileMode::Read);
  ASSERT_NE(file, kNoFile);
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(fcntl(file, F_GETFD), -1);
}

}  // namespace
}  // namespace slidaroo
