// The whole program on the headless console: the size check, the dispatch by
// word count, the value of word 2, the unhandled-error line and the ways a run
// ends.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "playback/finish_run.h"
#include "playback/playback_state.h"
#include "app/program.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

using testing::TemporaryFolder;

// Every test runs in an empty folder of its own: no Demo.exe, no screen files.
class Program : public ::testing::Test {
 protected:
  // The working directory belongs to the whole process, so the old one is saved before the move.
  // TearDown goes back before the fixture's members are destroyed, so folder_ is no longer the
  // current directory when its destructor runs.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  TemporaryFolder folder_;
  std::filesystem::path previous_;
};

// An empty record passes too, so a caller that needs output must check for it separately.
bool OnlyTheseOps(const HeadlessBackend& backend, std::initializer_list<ConsoleOp> ops) {
  for (const ConsoleEvent& e : backend.Events())
    if (std::find(ops.begin(), ops.end(), e.op) == ops.end()) return false;
  return true;
}

// A back end that counts how often it is handed back and can fail as a
// terminal that is gone does.
class EndingBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  // With pollEnds unset, the queued keys are served as in the base class.
  std::string PollKey() override {
    if (pollEnds) throw ProgramEnd{*pollEnds};
    return HeadlessBackend::PollKey();
  }
  void Finish() override {
    // Counted before the throw, so a hand-back that fails still shows as one attempt.
    ++finishes;
    if (finishEnds) throw ProgramEnd{*finishEnds};
  }
  std::optional<int> pollEnds;
  std::optional<int> finishEnds;
  int finishes = 0;
};

TEST_F(Program, MoreThanTwoWordsShowTheInformationPage) {
  // The count is of words, not of arguments: the single argument "a,b,c" splits at its commas into
  // three words and so gets the page.
  const std::vector<std::vector<std::string>> lines = {
      {"timeout", "45", "x"},
      {"a,b,c"},
      {"TIMEOUT=45", "/", "b", "c"},
      {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
  };
  for (const auto& arguments : lines) {
    HeadlessBackend backend;
    // The length is given because the literal would otherwise end at its null byte. Both bytes
    // form one key, which is why KeysLeft is 0 afterwards.
    backend.PushKey(std::string("\0;", 2));
    EXPECT_EQ(RunProgram(arguments, backend, &backend), 0) << arguments[0];
    EXPECT_EQ(ConsoleVideo().Character(0, 0), 0xDB);
    EXPECT_EQ(ConsoleVideo().Character(0, 1), 0xDF);
    EXPECT_EQ(ConsoleVideo().Character(1, 11), 'S');  // "Slidaroo" on row 2, column 12
    EXPECT_EQ(ConsoleVideo().Character(23, 1), 0xDC);
    EXPECT_EQ(backend.KeysLeft(), 0u);
  }
  // The parsed words are globals that outlive the run, so after the loop they hold those of the
  // last case.
  EXPECT_EQ(WordCount, 12);
  EXPECT_EQ(Word(10), "10");
}

struct SizeCase {
  std::vector<std::string> arguments;
  int rows, columns;
  const char* needs;  // empty: not refused
};

TEST_F(Program, FullScreenRunsNeedTheirDisplaySize) {
  // The cases sit on either side of each limit. With 24 rows the demo is refused but the
  // information page runs, and one row or column less refuses the page as well.
  const std::vector<SizeCase> cases = {
      {{}, 24, 80, "80x25"},
      {{}, 25, 79, "80x25"},
      {{",", "-"}, 24, 100, "80x25"},  // only separators: the demo
      {{"a", "b", "c"}, 23, 80, "80x24"},
      {{"a", "b", "c"}, 24, 79, "80x24"},
      {{"help"}, 23, 80, "80x24"},
      {{"/HELP", "5"}, 24, 70, "80x24"},
      {{"a", "b", "c"}, 24, 80, ""},
      {{"timeout"}, 10, 40, ""},  // a settings command writes only lines
  };
  for (const SizeCase& sc : cases) {
    HeadlessBackend::Options options;
    options.rows = sc.rows;
    options.columns = sc.columns;
    options.stream = true;
    options.maxPolls = 100;
    HeadlessBackend backend(options);
    // A refused run must leave this key in the queue; on the information page it is the key that
    // ends the wait.
    backend.PushKey("k");
    ::testing::internal::CaptureStderr();
    const int status = RunProgram(sc.arguments, backend, &backend);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string name = sc.arguments.empty() ? "(none)" : sc.arguments[0];
    // This tests the first character, so "" means accepted. A null pointer in needs would be
    // dereferenced here.
    if (*sc.needs) {
      EXPECT_EQ(status, 255) << name;
      EXPECT_NE(errors.find(sc.needs), std::string::npos) << name << ": " << errors;
      // The first line end must be the last character. For empty text both sides would equal npos,
      // so it is the check above that proves something was written.
      EXPECT_EQ(errors.find('\n'), errors.size() - 1) << name << ": one line";
      EXPECT_TRUE(backend.Events().empty()) << name << ": the console was touched";
      EXPECT_EQ(backend.StreamText(), "") << name;
      EXPECT_EQ(backend.KeysLeft(), 1u) << name;
    } else {
      EXPECT_EQ(errors, "") << name;
      EXPECT_FALSE(backend.Events().empty()) << name;
    }
  }
}

TEST_F(Program, WordTwoOutsideSixteenBitsEndsWithTheOverflowLineAlone) {
  // Rounding comes before the range check: 32767.5 becomes 32768, one above the largest signed
  // 16-bit value. &H10000 is 65536, one more than sixteen bits can hold.
  for (const char* word : {"40000", "32767.5", "&H10000", "1E5", "-", "99999999999"}) {
    HeadlessBackend::Options options;
    options.stream = true;
    HeadlessBackend backend(options);
    const int status = RunProgram({"timeout", word}, backend, &backend);
    if (std::string(word) == "-") {
      // A hyphen separates: one word, value 0, no overflow.
      EXPECT_EQ(WordCount, 1);
      continue;
    }
    EXPECT_EQ(status, 255) << word;
    const std::string text = backend.StreamText();
    // Searching backwards from position 0 can match only there, so this is a test for how the text
    // starts.
    EXPECT_EQ(text.rfind("\nOverflow", 0), 0u) << word << ": " << text;
    // One line end comes before the word and one after it, so no further line was written.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << word << ": " << text;
    EXPECT_TRUE(OnlyTheseOps(backend, {ConsoleOp::WriteText})) << word;
    EXPECT_EQ(SettingValue, 0) << word;
  }
}

TEST_F(Program, TheErrorLineFollowsALineEndOnTheScreen) {
  HeadlessBackend::Options options;
  // The cursor counts from 1 and ConsoleVideo from 0. The run starts on row 5, a line end leads to
  // row 6, where index 5 holds the message, and the line end after it leaves the cursor on row 7.
  options.startCursor = {5, 10};
  HeadlessBackend backend(options);
  EXPECT_EQ(RunProgram({"screens", "40000"}, backend, &backend), 255);
  std::string row6;
  for (int c = 0; c < 8; ++c) row6 += static_cast<char>(ConsoleVideo().Character(5, c));
  EXPECT_EQ(row6, "Overflow");
  EXPECT_EQ(ConsoleVideo().Character(4, 9), ' ');  // nothing on the row the run started on
  EXPECT_EQ(ConsoleCursor().row, 7);
}

TEST_F(Program, WordTwoIsReadAndRoundedForTheSettingsCommand) {
  // Halves go to the even neighbour: 3.5 gives 4 but 2.5 gives 2. A number is read up to the first
  // character that does not fit, so "12x" is 12, and text without a number is 0. &hffff fills all
  // sixteen bits and reads as -1 instead of overflowing.
  const std::vector<std::pair<std::vector<std::string>, std::int16_t>> cases = {
      {{"nosuchword", "3.5"}, 4}, {{"nosuchword,2.5"}, 2}, {{"nosuchword", "0.4"}, 0}, {{"nosuchword"}, 0},
      {{"nosuchword", "12x"}, 12}, {{"nosuchword/abc"}, 0}, {{"nosuchword", "&hffff"}, -1},
  };
  for (const auto& [arguments, value] : cases) {
    HeadlessBackend::Options options;
    options.stream = true;
    options.maxPolls = 100;
    HeadlessBackend backend(options);
    RunProgram(arguments, backend, &backend);
    EXPECT_EQ(SettingValue, value) << arguments[0];
    EXPECT_EQ(Word(1), "NOSUCHWORD");
  }
}

TEST_F(Program, TheDemoSavesTheUsersColoursBeforeWritingAnything) {
  // The low four bits are the foreground and the high four the background, so 0x1E gives 14 and 1.
  // In 0x9F the top bit counts as part of the background, giving 9, not as blink.
  const std::vector<std::pair<std::uint8_t, std::pair<int, int>>> cases = {
      {0x1E, {14, 1}}, {0x07, {7, 0}}, {0x9F, {15, 9}},
  };
  for (const auto& [attribute, colours] : cases) {
    VideoMemory video;
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c) video.Put(r, c, ' ', 0x07);
    // Index 23, 79 is row 24, column 80, the cell that the first recorded event must read. The
    // others keep 0x07, so a read from elsewhere would give the wrong colours for 0x1E and 0x9F.
    video.Put(23, 79, 'u', attribute);
    HeadlessBackend::Options options;
    options.maxPolls = 1000;
    HeadlessBackend backend(options);
    backend.SetInitialVideo(video);
    RunProgram({" , - / "}, backend, &backend);
    EXPECT_EQ(Playback.SavedForeground, colours.first) << int{attribute};
    EXPECT_EQ(Playback.SavedBackground, colours.second) << int{attribute};
    // Fatal on purpose, since front() on an empty record is undefined.
    ASSERT_FALSE(backend.Events().empty());
    const ConsoleEvent& first = backend.Events().front();
    EXPECT_EQ(first.op, ConsoleOp::ReadCellAttribute);
    EXPECT_EQ(std::pair(first.a, first.b), std::pair(24, 80));
  }
}

TEST_F(Program, ATerminalThatEndsTheRunGivesItsStatus) {
  {
    EndingBackend backend;
    // The status is 128 plus the signal number, here 2, which gives 130.
    backend.pollEnds = 128 + 2;  // Ctrl-C during the wait for a key
    EXPECT_EQ(RunProgram({"a", "b", "c"}, backend, &backend), 130);
    EXPECT_EQ(backend.finishes, 1);
  }
  {
    EndingBackend backend;
    backend.PushKey("k");
    backend.finishEnds = 129;  // gone when it is handed back
    // The key ends the page normally, as in the next block with status 0, but the status thrown by
    // Finish replaces that result.
    EXPECT_EQ(RunProgram({"a", "b", "c"}, backend, &backend), 129);
    EXPECT_EQ(backend.finishes, 1);
  }
  {
    EndingBackend backend;
    backend.PushKey("k");
    EXPECT_EQ(RunProgram({"a", "b", "c"}, backend, &backend), 0);
    EXPECT_EQ(backend.finishes, 1);
  }
  {
    EndingBackend::Options options;
    // Too few rows for the demo, so the run is refused before it draws; the back end must still be
    // handed back once.
    options.rows = 5;
    EndingBackend backend(options);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram({}, backend, &backend), 255);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(backend.finishes, 1);
  }
}

TEST_F(Program, EachRunStartsAfresh) {
  HeadlessBackend first;
  first.PushKey("k");
  // Eleven words fill slots that the one-word run below does not write. Words 2 and 10 must then
  // read as empty, not as "2" and "10".
  RunProgram({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, first, &first);
  HeadlessBackend::Options options;
  options.stream = true;
  options.maxPolls = 100;
  HeadlessBackend second(options);
  RunProgram({"nosuchword"}, second, &second);
  EXPECT_EQ(WordCount, 1);
  EXPECT_EQ(Word(2), "");
  EXPECT_EQ(Word(10), "");
}

// A loop plays only the demo again, on the display of its first lap, which is
// handed back once; a key between laps is taken, Esc there ends the loop. (The
// folder holds no screens: each lap of the demo ends on its report at once.)
TEST_F(Program, ALoopRepeatsOnlyTheDemoUntilEscOnOneDisplay) {
  const struct {
    std::vector<std::string> arguments;
    std::size_t keysLeft;  // of "x" and Esc
  } cases[] = {
      {{}, 0},              // lap 1, "x", lap 2, Esc: the end
      {{"HELP"}, 1},        // the page takes one key and ends
      {{"a", "b", "c"}, 1},  // so does the information page
      {{"timeout"}, 2},     // a settings command takes none
  };
  for (const auto& c : cases) {
    const std::string name = c.arguments.empty() ? "(the demo)" : c.arguments[0];
    HeadlessBackend::Options options;
    options.stream = true;
    options.maxPolls = 100;
    EndingBackend backend(options);
    backend.PushKey("x");
    backend.PushKey("\x1B");
    EXPECT_EQ(RunProgram(c.arguments, backend, nullptr, Repetition::kLoop), 0) << name;
    EXPECT_EQ(backend.KeysLeft(), c.keysLeft) << name;
    // Two laps of the demo still make one hand-back, so Finish belongs to the run and not to the
    // lap.
    EXPECT_EQ(backend.finishes, 1) << name;
  }
  // Only the exact text "1" turns the loop on; even a trailing blank makes it a single run.
  EXPECT_EQ(ReadRepetition("1"), Repetition::kLoop);
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile.
  for (const char* value : {static_cast<const char*>(nullptr), "", "0", "yes", "1 "})
    EXPECT_EQ(ReadRepetition(value), Repetition::kOnce) << (value ? value : "(unset)");
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Program, TheBuiltProgramLeavesItselfUntouchedOnOverflow) {
  const std::string copy = folder_ / "Demo.exe";
  std::filesystem::copy_file(SLIDAROO_DEMO_EXE, copy);
  const std::string before = FileBytes(copy);
  const std::string command =
      "cd '" + folder_.Path() + "' && ./Demo.exe timeout 40000 </dev/null >out.txt 2>err.txt";
  const int wait = std::system(command.c_str());
  // system returns a wait status, from which WEXITSTATUS is meaningful only after a normal exit.
  ASSERT_TRUE(WIFEXITED(wait));
  EXPECT_EQ(WEXITSTATUS(wait), 255);
  EXPECT_EQ(FileBytes(copy), before);
  EXPECT_EQ(FileBytes(folder_ / "err.txt"), "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified, hence the sort. The exact list proves that err.txt exists,
  // which its empty contents alone would not, and that the run left no other file.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Demo.exe", "err.txt", "out.txt"}));
}

}  // namespace
}  // namespace slidaroo
