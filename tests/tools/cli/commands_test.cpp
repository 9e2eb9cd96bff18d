// The tool's command line: help, wrong words, outputs never replaced without
// --force, `info` on every length, and the real program in a pipeline.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <iterator>

#include "support/playback_test_support.h"
#include "cli/command_table.h"

namespace slidaroo {
namespace {

using namespace playback_testing;
using slidekit::RunTool;
using slidekit::ToolIo;

// A file that cannot be opened reads as no bytes, the same as an empty one, so the tests below
// that need a file to be absent try to open a stream on it instead.
Bytes ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ToolCommandLine, HelpsWithTheToolAndEachCommand) {
  ToolIo io;
  ASSERT_EQ(RunTool({"--help"}, io), 0);
  for (const char* command : {"info", "show", "from-ansi", "from-bin", "window", "png", "compose", "html", "cast", "gif", "new", "settings"}) {
    // The line break and two spaces before the name, and the space after it, find the command's
    // own row in the list; a mention of the name within a sentence would not do.
    EXPECT_NE(io.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    ToolIo help;
    EXPECT_EQ(RunTool({command, "--help"}, help), 0) << command;
    // rfind from position 0 can match only at the very start, so the help has to open with the
    // usage line.
    EXPECT_EQ(help.out.rfind(std::string("Usage: slidekit ") + command + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }
}

TEST(ToolCommandLine, TellsItsVersionAndThePlayersAndTheWholeSourceFormat) {
  ToolIo version;
  ASSERT_EQ(RunTool({"--version"}, version), 0);
  EXPECT_EQ(version.out, "slidekit, the screen-file tool of Slidaroo 1.00, for Demo.exe version 1.00\n");
  ToolIo help;
  ASSERT_EQ(RunTool({"--help"}, help), 0);
  EXPECT_NE(help.out.find("for\nDemo.exe version 1.00."), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("slidekit --version"), std::string::npos);

  // compose's help is the whole source format, with no pointer into the source tree.
  ToolIo compose;
  ASSERT_EQ(RunTool({"compose", "--help"}, compose), 0);
  for (const char* word : {"format LENGTH", "key K XY [MN]", "fill K", "text", "colours", "end", "glyphs ROW COLUMN",
                           "pairs ROW COLUMN [blink]", "0-based", "# ..."})
    EXPECT_NE(compose.out.find(word), std::string::npos) << word;
  EXPECT_EQ(compose.out.find("tools/"), std::string::npos);
  EXPECT_EQ(compose.out.find(".h"), std::string::npos);
}

// Status 2 is for words the tool cannot accept; the tests below get 1 when the words are right but
// a file fails. No file named here is created by the test, so each refusal has to come from the
// words alone.
TEST(ToolCommandLine, RefusesWrongCommandLinesInOneLineWithStatusTwo) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{}, "Usage: slidekit COMMAND"},
      {{"scp"}, "unknown command \"scp\""},
      {{"info"}, "too few arguments"},
      {{"show", "--force", "a.scp"}, "takes no option --force"},
      {{"show", "--bright", "a.scp"}, "unknown option --bright"},
      {{"from-ansi", "a.txt", "b.txt", "-o", "x.scp"}, "too many arguments"},
      {{"from-ansi", "a.txt", "-o"}, "-o needs a file name"},
      {{"png", "a.scp", "-o", "x.png", "-o", "y.png"}, "only one output file"},
      {{"png", "a.scp"}, "no output file given"},
  };
  std::vector<std::string> tooMany = {"png", "-o", "sheet.png"};
  // 121 names are one more than a contact sheet holds. The same name each time will do, since
  // repeats count towards the limit.
  tooMany.insert(tooMany.end(), 121, "s1.scp");
  for (const auto& c : cases) {
    ToolIo io;
    EXPECT_EQ(RunTool(c.args, io), 2) << c.says;
    EXPECT_NE(io.err.find(c.says), std::string::npos) << io.err;
    // With no words at all the tool answers with its usage text, so that case is left out of the
    // one-line rule.
    if (!c.args.empty()) {
      EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 1) << io.err;
    }
  }
  ToolIo sheet;
  EXPECT_EQ(RunTool(tooMany, sheet), 2);
  EXPECT_NE(sheet.err.find("at most 120 screens to a contact sheet"), std::string::npos) << sheet.err;
}

TEST(ToolCommandLine, ReplacesAnExistingOutputOnlyWithForce) {
  InFreshFolder folder;
  const std::string text = "hello\n";
  WriteBytes("in.txt", Bytes(text.begin(), text.end()));
  WriteBytes("s1.scp", Bytes{1, 2, 3});
  // The link's target does not exist. A check that followed the link would find nothing in the
  // way, and writing through it would then create elsewhere.scp.
  ASSERT_EQ(::symlink("elsewhere.scp", "link.scp"), 0);

  ToolIo refused;
  EXPECT_EQ(RunTool({"from-ansi", "in.txt", "-o", "s1.scp"}, refused), 1);
  EXPECT_NE(refused.err.find("s1.scp exists already (use --force to replace it)"), std::string::npos);
  // The three old bytes must survive the refusal, which shows that the output was not truncated
  // before the check.
  EXPECT_EQ(ReadBytes("s1.scp"), (Bytes{1, 2, 3}));
  ToolIo dangling;
  EXPECT_EQ(RunTool({"from-ansi", "in.txt", "-o", "link.scp"}, dangling), 1);
  // Opening the target by its own name shows that nothing was written through the link.
  EXPECT_FALSE(std::ifstream("elsewhere.scp").good());

  ToolIo forced;
  ASSERT_EQ(RunTool({"from-ansi", "in.txt", "-o", "s1.scp", "--force"}, forced), 0) << forced.err;
  const Bytes screen = ReadBytes("s1.scp");
  // 25 rows of 80 cells at two bytes each, character then attribute, make 4000, so byte 0 is the
  // first character.
  ASSERT_EQ(screen.size(), 4000u);
  EXPECT_EQ(screen[0], 'h');
  // Nothing is left beside it: in.txt, s1.scp and the link only.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 3);

  ToolIo nowhere;
  EXPECT_EQ(RunTool({"from-ansi", "in.txt", "-o", "no/such/dir/s1.scp"}, nowhere), 1);
  EXPECT_NE(nowhere.err.find("cannot create no/such/dir/s1.scp"), std::string::npos) << nowhere.err;
}

TEST(ToolInfo, TellsEachFilesFormatAndPlaceInTheShow) {
  InFreshFolder folder;
  // The window lengths follow from their sizes: two halves of two bytes a cell, and 8 bytes more.
  // For S3.SCP that is 11 x 60 x 4 + 8 = 2648, for s0.scp 25 x 80 x 4 + 8 = 8008. The lengths
  // refused are mostly one byte off a real one, so a comparison by range would be caught.
  const struct {
    std::string name;
    std::size_t length;
    std::string says;
  } cases[] = {
      {"Banner.scp", 4000, "4000 bytes, format C, a raw capture of the whole screen; plays as the banner"},
      {"S3.SCP", 2648, "format M, a window of rows 0-10, columns 20-79 (11 x 60) with a colour and a monochrome "
                       "half; plays as screen 3 (when SCREENS is 3 or more)"},
      {"s12.scp", 2408, "format L, a window of rows 11-20, columns 20-79 (10 x 60)"},
      {"s0.scp", 8008, "format L, a window of rows 0-24, columns 0-79 (25 x 80)"},
      {"s1.scp", 6408, "format E, a window of rows 0-19, columns 0-79 (20 x 80)"},
      {"s2.scp", 3528, "format S, a window of rows 0-10, columns 0-79 (11 x 80)"},
      {"s03.scp", 4000, "not a show name"},
      {"title.scp", 4000, "not a show name"},
      {"empty.scp", 0, "0 bytes, no screen file format"},
      {"a.scp", 1, "no screen file format"},
      {"b.scp", 2407, "no screen file format"},
      {"c.scp", 2647, "no screen file format"},  // a window file cut short
      {"d.scp", 3999, "no screen file format"},
      {"e.scp", 4001, "no screen file format"},
      {"f.scp", 8009, "no screen file format"},
  };
  std::vector<std::string> args = {"info"};
  for (const auto& c : cases) {
    // Every file holds the same filler byte, so only its length and name can tell one case from
    // another.
    WriteBytes(c.name, Bytes(c.length, 0x20));
    args.push_back(c.name);
  }
  args.push_back("missing.scp");
  ASSERT_EQ(::mkfifo("s4.scp", 0644), 0);  // never read: it would wait for a writer
  args.push_back("s4.scp");
  ToolIo io;
  // The two names at the end make the status 1, yet the files before them must still be reported.
  EXPECT_EQ(RunTool(args, io), 1);
  std::istringstream lines(io.out);
  // The lines are read back in the order the names were given, one to a file; a missing or extra
  // line would shift the rest and fail the name check.
  for (const auto& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.rfind(c.name + ": ", 0), 0u) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
  }
  EXPECT_NE(io.err.find("cannot open missing.scp"), std::string::npos);
  EXPECT_NE(io.err.find("s4.scp is not a regular file, so a show passes over it"), std::string::npos) << io.err;
}

TEST(ToolShowCommand, RefusesFilesOfNoFormat) {
  InFreshFolder folder;
  // 2647 bytes is one short of the format M window of 11 x 60.
  WriteBytes("cut.scp", Bytes(2647, 0x41));
  ToolIo io;
  EXPECT_EQ(RunTool({"show", "cut.scp"}, io), 1);
  EXPECT_EQ(io.err, "slidekit show: cut.scp is not a screen file: 2647 bytes is the length of no format\n");
  EXPECT_EQ(io.out, "");
}

// The built program, as a user types it: a capture piped in, a screen out.
TEST(ToolProgram, MakesAScreenFromAPipeAndShowsIt) {
  InFreshFolder folder;
  const std::string tool = std::string(SLIDAROO_BINARY_DIR) + "/slidekit";
  // The doubled backslashes leave the octal escapes for the shell's printf to turn into bytes; the
  // last three, E2 94 80, are the UTF-8 of a horizontal line. The && runs show only if from-ansi
  // succeeded, so a zero status covers both.
  const std::string pipeline = "printf '\\033[1;33;44mHello\\033[0m \\342\\224\\200\\n' | '" + tool +
                               "' from-ansi -o s3.scp && '" + tool + "' show s3.scp > shown.txt";
  ASSERT_EQ(std::system(pipeline.c_str()), 0);
  const Bytes screen = ReadBytes("s3.scp");
  ASSERT_EQ(screen.size(), 4000u);
  EXPECT_EQ(screen[0], 'H');
  // Blue background is 1 in the high half; yellow is 6 in PC order and bold adds 8, which gives E
  // in the low half.
  EXPECT_EQ(screen[1], 0x1E);
  // The line follows "Hello" and a space, so it is in column 6, whose character is byte 12.
  EXPECT_EQ(screen[12], 0xC4);
  const Bytes shown = ReadBytes("shown.txt");
  // Six bytes of "Hello ", three of the line character and the line break make 10: the row's
  // trailing blanks are not written, and no colour sequences go into the file.
  EXPECT_EQ(std::string(shown.begin(), shown.begin() + 10), "Hello \xE2\x94\x80\n");
  // A capture that failed gives nothing to read, and no screen.
  ASSERT_NE(std::system(("'" + tool + "' from-ansi -o empty.scp < /dev/null 2> err.txt").c_str()), 0);
  const Bytes err = ReadBytes("err.txt");
  EXPECT_EQ(std::string(err.begin(), err.end()), "slidekit from-ansi: standard input is empty\n");
  EXPECT_FALSE(std::ifstream("empty.scp").good());
}

}  // namespace
}  // namespace slidaroo
