// The emulated text adapter over the headless back end: the teletype rules of
// writing text, colours, numbers, the clear, the video buffer and the end.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "console/console.h"
#include "console/headless_backend.h"

namespace slidaroo {
namespace {

using namespace std::string_literals;

// Every row of the starting screen is filled with its own letter, row 1 'a'
// to row 25 'y', so that a scroll shows in what row 1 and row 25 hold.
VideoMemory LetteredScreen() {
  VideoMemory video;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) video.Put(r, c, static_cast<std::uint8_t>('a' + r), 0x07);
  return video;
}

std::string RowText(int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(ConsoleVideo().Character(row - 1, c - 1));
  return text;
}

struct Step {
  std::optional<Cursor> move;  // a MoveCursor before the write
  std::string text;
  bool lineEnd = false;
};

struct Shown {
  int row;
  int column;
  std::string text;
};

struct TeletypeCase {
  const char* name;
  Cursor start;
  std::vector<Step> steps;
  Cursor cursor;
  std::vector<Shown> shown;  // cells expected to hold these texts
  int scrolls;               // how often rows 1-24 moved up
  int bells = 0;
};

const std::string k80(80, 'A');
const std::string blank80(80, ' ');

const std::vector<TeletypeCase> kTeletypeCases = {
    {"OneGlyph", {1, 1}, {{{}, "A"}}, {1, 2}, {{1, 1, "A"}}, 0},
    {"RowFilledWaitsAfterColumn80", {1, 1}, {{{}, k80}}, {1, 81}, {{1, 1, k80}}, 0},
    {"EightyAndALineEndAdvanceOneRow", {1, 1}, {{{}, k80, true}}, {2, 1}, {{1, 1, k80}}, 0},
    {"LineEndAfterAWaitingCursorAdvancesOneRow", {1, 1}, {{{}, k80}, {{}, "", true}}, {2, 1}, {{1, 1, k80}, {2, 1, "bb"}}, 0},
    {"NextGlyphAfterColumn80GoesToTheNextRow", {1, 1}, {{{}, k80}, {{}, "B"}}, {2, 2}, {{1, 1, k80}, {2, 1, "Bb"}}, 0},
    {"TextThatDoesNotFitStartsOnTheNextRow", {1, 75}, {{{}, "HELLOWORLD"}}, {2, 11}, {{2, 1, "HELLOWORLDb"}}, 0},
    {"TextThatJustFitsStaysOnItsRow", {1, 71}, {{{}, "HELLOWORLD"}}, {1, 81}, {{1, 70, "aHELLOWORLD"}}, 0},
    {"LongTextAtColumn1Wraps", {1, 1}, {{{}, std::string(85, 'C')}}, {2, 6},
     {{1, 1, std::string(80, 'C')}, {2, 1, "CCCCCb"}}, 0},
    {"LongTextInMidRowStartsOnTheNextRowThenWraps", {1, 5}, {{{}, std::string(85, 'C')}}, {3, 6},
     {{2, 1, std::string(80, 'C')}, {3, 1, "CCCCCc"}}, 0},
    {"LineEndOnRow23ScrollsNothing", {23, 1}, {{{}, "Z", true}}, {24, 1}, {{23, 1, "Zw"}, {24, 1, "xx"}}, 0},
    {"LineEndOnRow24ScrollsRows1To24", {24, 1}, {{{}, "Z", true}}, {24, 1}, {{23, 1, "Zx"}, {24, 1, blank80}}, 1},
    {"LineEndOnRow25ScrollsRows1To24AndRow25Stays", {1, 1}, {{Cursor{25, 1}, "Z", true}}, {24, 1},
     {{23, 1, "xx"}, {24, 1, blank80}, {25, 1, "Zy"}}, 1},
    {"FillingRow25ScrollsNothing", {1, 1}, {{Cursor{25, 1}, k80}}, {25, 81}, {{25, 1, k80}, {24, 1, "xx"}}, 0},
    {"WrapAfterRow25ScrollsRows1To24", {1, 1}, {{Cursor{25, 1}, k80}, {{}, "X"}}, {24, 2},
     {{25, 1, k80}, {24, 1, "X "}, {23, 1, "xx"}}, 1},
    {"WrapOnRow24Scrolls", {24, 1}, {{{}, std::string(81, 'W')}}, {24, 2},
     {{23, 1, std::string(80, 'W')}, {24, 1, "W "}}, 1},
    {"StartOnRow25ScrollsOnceAndWritesFromRow24", {25, 1}, {{{}, "S"}}, {24, 2}, {{24, 1, "S "}, {23, 1, "xx"}}, 1},
    {"BellActs", {1, 1}, {{{}, "A\aB"}}, {1, 3}, {{1, 1, "ABa"}}, 0, 1},
    {"TabsGoToColumns9And17", {1, 1}, {{{}, "A\tB\tC"}}, {1, 18}, {{1, 1, "A" + std::string(7, ' ') + "B" + std::string(7, ' ') + "Ca"}}, 0},
    {"TabAtColumn80EndsTheRow", {1, 80}, {{{}, "\t"}, {{}, "X"}}, {2, 2}, {{1, 79, "a "}, {2, 1, "Xb"}}, 0},
    {"LineFeedActs", {1, 1}, {{{}, "AB\nC"}}, {2, 2}, {{1, 1, "ABa"}, {2, 1, "Cb"}}, 0},
    {"CarriageReturnActs", {1, 1}, {{{}, "AB\rC"}}, {2, 2}, {{1, 1, "ABa"}, {2, 1, "Cb"}}, 0},
    {"CursorHome", {5, 5}, {{{}, "\x0BX"}}, {1, 2}, {{1, 1, "Xa"}, {5, 5, "e"}}, 0},
    {"CursorRightAndLeft", {1, 1}, {{{}, "A\x1C" "B\x1D\x1D" "C"}}, {1, 3}, {{1, 1, "ACBa"}}, 0},
    {"CursorUpAndDown", {5, 1}, {{{}, "\x1EU\x1F\x1F" "D"}}, {6, 3}, {{4, 1, "Ud"}, {5, 1, "e"}, {6, 1, "fDf"}}, 0},
    {"CursorRightAtColumn80GoesToTheNextRow", {1, 80}, {{{}, "\x1C"}, {{}, "X"}}, {2, 2}, {{2, 1, "Xb"}}, 0},
    {"CursorLeftAtColumn1GoesToTheRowAbove", {2, 1}, {{{}, "\x1DX"}}, {1, 81}, {{1, 79, "aX"}}, 0},
    {"OtherControlBytesShowAsGlyphs", {1, 1}, {{{}, "\x00\x01\x04\x08\x11\x1B\x7F\xDB\xDC\xDF\xF8\xFA\xFF"s}}, {1, 14},
     {{1, 1, "\x00\x01\x04\x08\x11\x1B\x7F\xDB\xDC\xDF\xF8\xFA\xFF" "a"s}}, 0},
};

void PrintTo(const TeletypeCase& tc, std::ostream* os) { *os << tc.name; }

class TeletypeRules : public ::testing::TestWithParam<TeletypeCase> {};

TEST_P(TeletypeRules, WriteWhereTheRulesSay) {
  const TeletypeCase& tc = GetParam();
  HeadlessBackend::Options options;
  options.startCursor = tc.start;
  HeadlessBackend backend(options);
  backend.SetInitialVideo(LetteredScreen());
  StartConsole(backend);
  for (const Step& step : tc.steps) {
    if (step.move) MoveCursor(step.move->row, step.move->column);
    WriteText(step.text, step.lineEnd);
  }
  EXPECT_EQ(ConsoleCursor(), tc.cursor);
  for (const Shown& s : tc.shown)
    EXPECT_EQ(RowText(s.row, s.column, static_cast<int>(s.text.size())), s.text) << "row " << s.row;
  // Row 1 now holds what row 1 + scrolls held; row 25 never moves.
  const std::string rowOne(80, static_cast<char>('a' + tc.scrolls));
  bool rowOneWritten = false;
  for (const Shown& s : tc.shown) rowOneWritten = rowOneWritten || s.row == 1;
  if (!rowOneWritten) {
    EXPECT_EQ(RowText(1, 1, 80), rowOne);
  }
  bool rowTwentyFiveWritten = false;
  for (const Shown& s : tc.shown) rowTwentyFiveWritten = rowTwentyFiveWritten || s.row == 25;
  if (!rowTwentyFiveWritten) {
    EXPECT_EQ(RowText(25, 1, 80), std::string(80, 'y'));
  }
  EXPECT_EQ(backend.Bells(), tc.bells);
}

INSTANTIATE_TEST_SUITE_P(Console, TeletypeRules, ::testing::ValuesIn(kTeletypeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Console, ScrollBlanksRow24InTheCurrentColours) {
  HeadlessBackend::Options options;
  options.startCursor = {24, 1};
  HeadlessBackend backend(options);
  StartConsole(backend);
  SetColor(14, 1);
  WriteText("", true);
  for (int c = 0; c < kScreenColumns; ++c) {
    EXPECT_EQ(ConsoleVideo().Character(23, c), ' ');
    EXPECT_EQ(ConsoleVideo().Attribute(23, c), 0x1E);
  }
}

TEST(Console, FormFeedClearsTheScreenInTheCurrentColours) {
  HeadlessBackend::Options options;
  options.startCursor = {5, 5};
  HeadlessBackend backend(options);
  backend.SetInitialVideo(LetteredScreen());
  StartConsole(backend);
  SetColor(2, 4);
  WriteText("Q\x0CX", false);
  EXPECT_EQ(ConsoleCursor(), (Cursor{1, 2}));
  EXPECT_EQ(RowText(1, 1, 2), "X ");
  for (int r = 1; r < kScreenRows; ++r) EXPECT_EQ(RowText(r + 1, 1, 80), blank80) << "row " << r + 1;
  EXPECT_EQ(ConsoleVideo().Attribute(24, 79), 0x42);
}

TEST(Console, StreamKeepsTheColumnRules) {
  HeadlessBackend::Options options;
  options.stream = true;
  HeadlessBackend backend(options);
  StartConsole(backend);
  WriteText(std::string(74, 'a'), false);
  WriteText("HELLOWORLD", false);  // does not fit: a new line first
  WriteText("", true);
  WriteText(k80, true);  // 80 characters and a line end: one line
  WriteText("end", true);
  EXPECT_EQ(backend.StreamText(), std::string(74, 'a') + "\nHELLOWORLD\n" + k80 + "\nend\n");
}

// In a stream the bytes that move the cursor act within the current line and
// never make the run address the whole screen; plain lines show them.
TEST(Console, StreamMovesTheCursorOnlyWithinTheLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;  // the stream as its lines show it
    int column;         // where the cursor stands after
  };
  const std::string a80(80, 'a');
  const Case cases[] = {
      {"11 goes to the start of the line", "AB\x0b" "C", "CB", 2},
      {"12 ends the line", "FOO\x0c" "BAR", "FOO\nBAR", 4},
      {"28 moves right over a cell", "A\x1c" "B", "A B", 4},
      {"28 after column 80 goes to the next line", a80 + "\x1c" "B", a80 + "\nB", 2},
      {"29 moves left", "ABC\x1d" "X", "ABX", 4},
      {"29 stops at column 1", "\x1d" "A", "A", 2},
      {"29 after column 80 goes to column 79", a80 + "\x1d" "X", a80.substr(0, 78) + "Xa", 80},
      {"30 and 31 keep the column", "A\x1e" "B\x1f" "C", "ABC", 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    HeadlessBackend backend(HeadlessBackend::Options{.stream = true});
    StartConsole(backend);
    WriteText(k.text, false);
    EXPECT_EQ(backend.StreamText(), k.shown);
    EXPECT_EQ(ConsoleCursor().column, k.column);
    EXPECT_FALSE(ConsoleInScreenMode()) << "the run stays a stream";
  }
  for (const std::string text : {"FOO\x0c" "BAR", "A\x0b\x1c\x1d\x1e\x1f" "B"}) {
    HeadlessBackend backend(HeadlessBackend::Options{.stream = true, .plainStream = true});
    StartConsole(backend);
    WriteText(text, true);
    EXPECT_EQ(backend.StreamText(), text + "\n") << "plain lines keep every byte";
    EXPECT_FALSE(ConsoleInScreenMode());
  }
}

// The cells that the adapter's own rules write or clear in the colours found
// at start stand for the user's colours; a video store is the program's own.
TEST(Console, MarksWhatIsClearedOrWrittenInTheUsersColours) {
  HeadlessBackend backend;
  StartConsole(backend);
  const auto marked = [](int row, int column) {
    return ConsoleVideo().userColours[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
  };
  EXPECT_TRUE(ConsoleVideo().userColours.all()) << "the screen at start is the user's";
  SetColor(14, 1);
  ClearScreen();
  EXPECT_TRUE(ConsoleVideo().userColours.none());
  SetColor(7, 0);  // the saved colours
  ClearScreen();
  EXPECT_TRUE(ConsoleVideo().userColours.all());
  SetColor(10, 0);
  WriteText("report", true);
  EXPECT_FALSE(marked(1, 1));
  EXPECT_TRUE(marked(1, 7));
  WriteVideoByte(kColourSegment, VideoMemory::Offset(4, 9) + 1, 0x07);
  EXPECT_FALSE(marked(5, 10)) << "a store of the same attribute is not the user's";
  SetColor(7, 0);
  MoveCursor(24, 1);
  WriteText("U", true);  // a line end on row 24 scrolls rows 1-24
  EXPECT_TRUE(marked(23, 1)) << "the mark moves with its cell";
  EXPECT_FALSE(marked(4, 10)) << "and so does its absence";
  EXPECT_TRUE(marked(24, 1)) << "the new row is blank in the user's colours";
}

struct ColourCase {
  std::optional<int> foreground;
  std::optional<int> background;
  std::uint8_t attribute;  // from light grey on black
};

TEST(Console, SetColorSetsForegroundBlinkAndBackground) {
  const std::vector<ColourCase> cases = {
      {14, 1, 0x1E},  {15, 0, 0x0F}, {31, 0, 0x8F},          {16, 15, 0xF0},  // blink; background 8-15 as 0-7
      {0, 9, 0x10},   {12, {}, 0x0C}, {{}, 4, 0x47},          {{}, {}, 0x07},
  };
  for (const ColourCase& cc : cases) {
    HeadlessBackend backend;
    StartConsole(backend);
    SetColor(cc.foreground, cc.background);
    EXPECT_EQ(ConsoleAttribute(), cc.attribute)
        << cc.foreground.value_or(-1) << " on " << cc.background.value_or(-1);
  }
  HeadlessBackend backend;
  StartConsole(backend);
  SetColor(20, 2);
  SetColor({}, 9);  // an omitted foreground keeps the blink
  EXPECT_EQ(ConsoleAttribute(), 0x94);
  SetColor(3);  // a foreground below 16 ends it
  EXPECT_EQ(ConsoleAttribute(), 0x13);
  ClearScreen();
  WriteText("x", false);
  EXPECT_EQ(ConsoleVideo().Attribute(0, 0), 0x13);
  EXPECT_EQ(ConsoleVideo().Attribute(24, 79), 0x13);
}

// Arguments out of range are errors: unhandled outside the trap, and under
// it abandoned with ErrorFlag set, the adapter unchanged.
TEST(Console, OutOfRangeArgumentsAreIllegalFunctionCalls) {
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"SetColor(-1)", [] { SetColor(-1); }},
      {"SetColor(32)", [] { SetColor(32); }},
      {"SetColor(, -1)", [] { SetColor({}, -1); }},
      {"SetColor(, 16)", [] { SetColor({}, 16); }},
      {"SetColor(7, 16)", [] { SetColor(7, 16); }},
      {"MoveCursor(0, 1)", [] { MoveCursor(0, 1); }},
      {"MoveCursor(26, 1)", [] { MoveCursor(26, 1); }},
      {"MoveCursor(1, 0)", [] { MoveCursor(1, 0); }},
      {"MoveCursor(1, 81)", [] { MoveCursor(1, 81); }},
      {"ReadCellAttribute(0, 1)", [] { ReadCellAttribute(0, 1); }},
      {"ReadCellAttribute(1, 81)", [] { ReadCellAttribute(1, 81); }},
  };
  for (const auto& [name, call] : calls) {
    HeadlessBackend::Options options;
    options.startCursor = {3, 4};
    HeadlessBackend backend(options);
    StartConsole(backend);
    ResetErrorTrap();
    try {
      call();
      ADD_FAILURE() << name << " did not fail";
    } catch (const UnhandledError& error) {
      EXPECT_EQ(error.name, "Illegal function call") << name;
    }
    PutErrorTrapInForce();
    call();
    EXPECT_EQ(ErrorFlag, -1) << name;
    EXPECT_EQ(ConsoleAttribute(), 0x07) << name;
    EXPECT_EQ(ConsoleCursor(), (Cursor{3, 4})) << name;
    ResetErrorTrap();
  }
}

TEST(Console, NumbersHaveASignAndATrailingBlank) {
  const std::vector<std::pair<double, std::string>> cases = {
      {30, " 30 "}, {-5, "-5 "}, {0, " 0 "}, {999, " 999 "}, {2.5, " 2.5 "}, {0.5, " .5 "}, {-0.25, "-.25 "},
  };
  for (const auto& [number, form] : cases) EXPECT_EQ(FormatNumber(number), form) << number;

  HeadlessBackend::Options options;
  options.startCursor = {1, 78};
  HeadlessBackend backend(options);
  StartConsole(backend);
  WriteNumber(30, true);  // " 30 " does not fit in columns 78-80
  EXPECT_EQ(RowText(2, 1, 4), " 30 ");
  EXPECT_EQ(ConsoleCursor(), (Cursor{3, 1}));
}

TEST(Console, ClearScreenBlanksAllRowsAndHomesTheCursor) {
  HeadlessBackend::Options options;
  options.startCursor = {25, 10};
  HeadlessBackend backend(options);
  backend.SetInitialVideo(LetteredScreen());
  StartConsole(backend);
  SetColor(15, 1);
  ClearScreen();
  EXPECT_EQ(ConsoleCursor(), (Cursor{1, 1}));
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      ASSERT_EQ(ConsoleVideo().Character(r, c), ' ');
      ASSERT_EQ(ConsoleVideo().Attribute(r, c), 0x1F);
    }
  EXPECT_EQ(ReadCellAttribute(24, 80), 0x1F);
}

TEST(Console, VideoBytesReachOnlyTheDisplaysSegment) {
  for (bool monochrome : {false, true}) {
    HeadlessBackend::Options options;
    options.monochrome = monochrome;
    HeadlessBackend backend(options);
    StartConsole(backend);
    const std::uint16_t own = monochrome ? kMonochromeSegment : kColourSegment;
    const std::uint16_t other = monochrome ? kColourSegment : kMonochromeSegment;
    WriteText("Q", false);
    EXPECT_EQ(ReadVideoByte(own, 0), 'Q');
    EXPECT_EQ(ReadVideoByte(other, 0), 0);
    WriteVideoByte(own, 2 * 80 * 2 + 3 * 2, 'Z');      // row 3, column 4 (0-based 2, 3)
    WriteVideoByte(own, 2 * 80 * 2 + 3 * 2 + 1, 0x4E);
    WriteVideoByte(other, 0, 'X');
    WriteVideoByte(own, kVideoBytes, 'X');  // past the buffer
    EXPECT_EQ(ConsoleVideo().Character(2, 3), 'Z');
    EXPECT_EQ(ReadCellAttribute(3, 4), 0x4E);
    EXPECT_EQ(ConsoleVideo().Character(0, 0), 'Q');
    EXPECT_EQ(ReadVideoByte(own, kVideoBytes), 0);
  }
}

// Stores of a batch are the stores one by one, whether the back end keeps a
// record or not: the bytes, the cells marked as stored into, and the marks of
// the user's colours that a store clears. A store past the buffer or into the
// other segment goes nowhere.
TEST(Console, VideoBytesInOneCallAreTheStoresOneByOne) {
  std::array<std::uint8_t, kVideoBytes + 2> source{};
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const std::vector<std::uint16_t> offsets = {1, 0, 163, 162, 3999, kVideoBytes, kVideoBytes + 1, 162, 2000};
  for (const std::uint16_t segment : {kColourSegment, kMonochromeSegment})
    for (const bool recorded : {true, false}) {
      SCOPED_TRACE(testing::Message() << "segment " << segment << (recorded ? ", recorded" : ""));
      VideoMemory batch, single;
      std::vector<ConsoleEvent> batchEvents, singleEvents;
      for (const bool inOneCall : {true, false}) {
        // Without a record, as on the terminal, the console stores a batch
        // of video bytes without an event for each.
        HeadlessBackend backend;
        StartConsole(backend, recorded ? &backend : nullptr);
        WriteText("In the user's colours", false);  // cells marked as the user's
        if (inOneCall) {
          WriteVideoBytes(segment, offsets, source.data());
        } else {
          for (const std::uint16_t offset : offsets) WriteVideoByte(segment, offset, source[offset]);
        }
        (inOneCall ? batch : single) = ConsoleVideo();
        (inOneCall ? batchEvents : singleEvents) = backend.Events();
      }
      EXPECT_EQ(batch.bytes, single.bytes);
      EXPECT_EQ(batch.touched, single.touched);
      EXPECT_EQ(batch.userColours, single.userColours);
      EXPECT_EQ(batchEvents.size(), singleEvents.size());
      EXPECT_TRUE(batch.userColours[5]);
      if (segment == kColourSegment) {
        EXPECT_TRUE(batch.touched[81] && batch.touched[1000]);
        EXPECT_FALSE(batch.userColours[0]);  // a store clears the mark
        EXPECT_EQ(batch.Character(1, 1), source[162]);
      }
    }
}

// A whole image in one call: every offset once, here from the last to the
// first; without a record it is copied at once, and leaves what the stores
// one by one leave.
TEST(Console, AWholeVideoImageInOneCallIsTheStoresOneByOne) {
  std::array<std::uint8_t, kVideoBytes> source{};
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 13 + 5);
  std::vector<std::uint16_t> offsets;
  for (int offset = kVideoBytes - 1; offset >= 0; --offset) offsets.push_back(static_cast<std::uint16_t>(offset));
  for (const std::uint16_t segment : {kColourSegment, kMonochromeSegment})
    for (const bool recorded : {true, false}) {
      SCOPED_TRACE(testing::Message() << "segment " << segment << (recorded ? ", recorded" : ""));
      VideoMemory image, single;
      std::vector<ConsoleEvent> imageEvents, singleEvents;
      for (const bool inOneCall : {true, false}) {
        HeadlessBackend backend;
        StartConsole(backend, recorded ? &backend : nullptr);
        WriteText("In the user's colours", false);
        if (inOneCall) {
          WriteVideoImage(segment, offsets, source.data());
        } else {
          for (const std::uint16_t offset : offsets) WriteVideoByte(segment, offset, source[offset]);
        }
        (inOneCall ? image : single) = ConsoleVideo();
        (inOneCall ? imageEvents : singleEvents) = backend.Events();
      }
      EXPECT_EQ(image.bytes, single.bytes);
      EXPECT_EQ(image.touched, single.touched);
      EXPECT_EQ(image.userColours, single.userColours);
      ASSERT_EQ(imageEvents.size(), singleEvents.size());
      if (recorded && segment == kColourSegment) {
        // The record holds the stores in their order.
        EXPECT_EQ(imageEvents[imageEvents.size() - kVideoBytes].b, kVideoBytes - 1);
        EXPECT_EQ(imageEvents.back().b, 0);
      }
      if (segment == kColourSegment) {
        EXPECT_EQ(image.Character(24, 79), source[3998]);
      }
    }
}

TEST(Console, PollKeyReturnsQueuedKeysAtOnce) {
  HeadlessBackend backend;
  StartConsole(backend);
  backend.PushKey("\x1B");
  backend.PushKey("\0;"s);
  EXPECT_EQ(PollKey(), "\x1B");
  EXPECT_EQ(PollKey(), "\0;"s);
  EXPECT_EQ(PollKey(), "");
}

// A display of its own beside the headless stream, keys and clock: it notes
// each update as the cells marked touched and the cursor it was given.
class NotingDisplay final : public Display {
 public:
  struct Update {
    std::size_t touched;
    Cursor cursor;
    bool screenMode;
  };
  bool Monochrome() const override { return false; }
  bool StartsAsStream() const override { return false; }
  void Attach(VideoMemory& video) override {
    video_ = &video;
    ++attaches;
  }
  void Flush(Cursor cursor, bool screenMode) override {
    updates.push_back({video_->touched.count(), cursor, screenMode});
    video_->touched.reset();
  }
  const VideoMemory* Video() const { return video_; }
  int attaches = 0;
  std::vector<Update> updates;

 private:
  VideoMemory* video_ = nullptr;
};

// The display is given the adapter's video memory once, at start, and is
// brought up to date before a poll only when output came since the last one,
// and at the end; a poll with nothing new asks for no update.
TEST(Console, TheDisplayIsGivenVideoMemoryOnceAndUpdatedBeforeAPollAfterOutput) {
  NotingDisplay display;
  HeadlessBackend rest;
  rest.PushKey("k");
  StartConsole({display, rest, rest, rest});
  EXPECT_EQ(display.attaches, 1);
  EXPECT_EQ(display.Video(), &ConsoleVideo());
  WriteText("Hi", false);
  EXPECT_EQ(PollKey(), "k");
  EXPECT_EQ(PollKeyUntil(kNoClockNeed), "");
  MoveCursor(3, 4);
  WriteText("x", false);
  FlushConsole();
  EXPECT_EQ(display.attaches, 1);
  ASSERT_EQ(display.updates.size(), 2u);
  EXPECT_EQ(display.updates[0].touched, 2u);
  EXPECT_EQ(display.updates[0].cursor, (Cursor{1, 3}));
  EXPECT_EQ(display.updates[1].touched, 1u);
  EXPECT_EQ(display.updates[1].cursor, (Cursor{3, 5}));
  EXPECT_TRUE(display.updates[0].screenMode && display.updates[1].screenMode);
  EXPECT_EQ(rest.Polls(), 2);
  EXPECT_TRUE(rest.Events().empty());  // started without a record
}

TEST(Console, EndProgramClosesFilesAndLeavesScreenAndCursor) {
  HeadlessBackend backend;
  StartConsole(backend);
  WriteText("kept", false);
  int file = OpenFile("/proc/self/exe", FileMode::Read);
  ASSERT_NE(file, kNoFile);
  try {
    EndProgram();
    ADD_FAILURE() << "EndProgram returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(fcntl(file, F_GETFD), -1);  // closed
  EXPECT_EQ(RowText(1, 1, 4), "kept");
  EXPECT_EQ(ConsoleCursor(), (Cursor{1, 5}));
}

}  // namespace
}  // namespace slidaroo
