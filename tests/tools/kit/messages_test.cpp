// What the tool's messages show of hostile input: every byte that could act
// on a terminal escaped, every input cut to a bounded length, whichever
// command quotes it and wherever the input came from.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/playback_test_support.h"
#include "cli/command_table.h"
#include "kit/tool_messages.h"

namespace slidaroo {
namespace {

using namespace playback_testing;
using slidekit::IsSafeMessageText;
using slidekit::kQuotedLimit;
using slidekit::RunTool;
using slidekit::SafeMessageText;
using slidekit::Shown;
using slidekit::ToolIo;

TEST(ToolMessages, ShowsEveryByteThatCouldActOnATerminalEscaped) {
  const struct {
    std::string input, shown;
  } cases[] = {
      {"s0.scp", "s0.scp"},
      {"x\x1b]52;c;aGk=\a", "x\\e]52;c;aGk=\\x07"},  // a clipboard write
      {"\x1b]0;owned\x1b\\", "\\e]0;owned\\e\\\\"},   // a window title, ended by ST
      {"a\x9b" "31mb", "a\\x9b31mb"},                // a raw C1 byte: CSI on an 8-bit terminal
      {"a\xc2\x9b" "31mb", "a?31mb"},                // CSI as a UTF-8 character
      {"tab\there\r\n", "tab\\there\\r\\n"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"back\\slash", "back\\\\slash"},
      {"Grüße ╔═╗ €", "Grüße ╔═╗ €"},             // printable UTF-8 as it is
      {"left\xe2\x80\xaeright", "left?right"},      // a direction override
      {"zero\xe2\x80\x8bwidth\xef\xbb\xbf", "zero?width?"},
      {"line\xe2\x80\xa8sep", "line?sep"},
      {"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80", "\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"},  // overlong, surrogate, too high
      {"cut \xe2\x94", "cut \\xe2\\x94"},           // a character cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(c.input), c.shown) << c.input;
    EXPECT_TRUE(IsSafeMessageText(Shown(c.input))) << c.input;
    EXPECT_EQ(SafeMessageText(Shown(c.input)), Shown(c.input)) << c.input;
  }
}

// A command a message suggests can be typed as written: names quoted for the
// shell where they need it, and escaped like every other input.
TEST(ToolMessages, NamesInASuggestedCommandAreShellWords) {
  const struct {
    std::string input, word;
  } cases[] = {
      {"show", "show"},
      {"/tmp/a-b_c.d/s+1,x:y@z%=", "/tmp/a-b_c.d/s+1,x:y@z%="},
      {"my show", "'my show'"},
      {"it's", "'it'\\''s'"},
      {"$(rm -rf ~)", "'$(rm -rf ~)'"},
      {"a*b", "'a*b'"},
      {"", "''"},
      {"x\x1b[2J", "'x\\e[2J'"},
  };
  for (const auto& c : cases) EXPECT_EQ(slidekit::ShownAsShellWord(c.input), c.word) << c.input;
}

TEST(ToolMessages, QuotesABoundedLengthOfAnyInput) {
  EXPECT_EQ(Shown(std::string(kQuotedLimit, 'a')), std::string(kQuotedLimit, 'a'));
  EXPECT_EQ(Shown(std::string(kQuotedLimit + 1, 'a')), std::string(kQuotedLimit - 3, 'a') + "...");
  // A 9 MB escape sequence: its start, escaped, and no more.
  const std::string huge = "\x1b[" + std::string(9'000'000, '1') + "m";
  const std::string shown = Shown(huge);
  EXPECT_LE(shown.size(), kQuotedLimit);
  EXPECT_EQ(shown.rfind("\\e[111", 0), 0u);
  EXPECT_TRUE(shown.ends_with("..."));
  // A cut never splits a character or an escape.
  for (const std::string& unit : {std::string("é"), std::string("╔"), std::string("\x1b"), std::string("\x9b")}) {
    std::string many;
    while (many.size() < 3 * kQuotedLimit) many += unit;
    const std::string cut = Shown(many);
    EXPECT_LE(cut.size(), kQuotedLimit);
    EXPECT_TRUE(IsSafeMessageText(cut));
    const std::string body = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(body, Shown(many.substr(0, body.size() / Shown(unit).size() * unit.size()))) << unit;
  }
}

TEST(ToolMessages, EveryMessageIsSafeWhateverItQuotes) {
  std::mt19937 random(5);
  for (int i = 0; i < 3000; ++i) {
    std::string input(static_cast<std::size_t>(random() % 300), '\0');
    for (char& b : input) b = static_cast<char>(random() % 256);
    const std::string shown = Shown(input);
    ASSERT_TRUE(IsSafeMessageText(shown)) << i;
    ASSERT_LE(shown.size(), kQuotedLimit);
    ASSERT_EQ(SafeMessageText(shown), shown);
    // The last check of a finished line catches what no quoting covered.
    ASSERT_TRUE(IsSafeMessageText(SafeMessageText(input))) << i;
  }
  EXPECT_EQ(SafeMessageText("a\x1b[2Jb\n\x9b\xc2\x9b" "c\n"), "a?[2Jb\n??c\n");
  EXPECT_LE(SafeMessageText(std::string(50'000, 'x')).size(), slidekit::kMessageLineLimit);
}

// The tool's commands, given hostile names, words and contents: each says what
// it refuses with the input escaped, on one line, and never echoes a control byte.
TEST(ToolMessages, CommandsQuoteNamesWordsAndTextEscaped) {
  InFreshFolder folder;
  const std::string osc = "x\x1b]52;c;aGk=\a";
  const std::string title = "\x1b]0;owned\a.scp";
  WriteBytes(title, Bytes(4000, 0x20));
  WriteBytes("in.txt", Bytes{'h', 'i', '\n'});
  WriteBytes("bad.screen", Bytes{'\x1b', '[', '2', 'J', '\n'});
  const std::string directive = "format 4000\n\x9b" "2J\n";
  WriteBytes("directive.screen", Bytes(directive.begin(), directive.end()));
  const std::string capture = "ok\x1b[" + std::string(9'000'000, '1') + "S";
  WriteBytes("huge.txt", Bytes(capture.begin(), capture.end()));
  const struct {
    std::vector<std::string> args;
    std::string says;  // in standard output or error
  } cases[] = {
      {{"info", osc}, "cannot open x\\e]52;c;aGk=\\x07:"},
      {{"info", title}, "\\e]0;owned\\x07.scp: 4000 bytes"},
      {{"show", osc}, "cannot open x\\e]52;c;aGk=\\x07"},
      {{"png", osc, "-o", "x.png"}, "x\\e]52;c;aGk=\\x07"},
      {{"window", "\x1b[2J", "a.scp", "-o", "b.scp"}, "\"\\e[2J\" is not a window format"},
      {{"from-ansi", osc, "-o", "b.scp"}, "cannot open x\\e]52;c;aGk=\\x07"},
      {{"compose", "directive.screen", "-o", "c.scp"}, "unknown directive \"\\x9b2J\""},
      {{"from-ansi", "huge.txt", "-o", "d.scp"}, "the sequence ESC [1111"},
      {{"\x1b[2J\xc2\x9b"}, "unknown command \"\\e[2J?\""},
      {{"show", "--\x1b[31m", "a.scp"}, "unknown option --\\e[31m"},
      {{"show", "-o\x07", "a.scp"}, "unknown option -o\\x07"},
      {{"from-ansi", "in.txt", "-o", title}, "\\e]0;owned\\x07.scp exists already"},
      {{"png", "--font", osc, title, "-o", "e.png"}, "font x\\e]52;c;aGk=\\x07"},
      {{"compose", "bad.screen", "-o", title}, "bad.screen"},
  };
  for (const auto& c : cases) {
    ToolIo io;
    RunTool(c.args, io);
    const std::string said = io.out + io.err;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_TRUE(IsSafeMessageText(said)) << said;
    EXPECT_LE(io.err.size(), 400u) << c.says;
  }
}

}  // namespace
}  // namespace slidaroo
