// A command line read against a command's table of options: which words are
// files and which options, each wrong command line's one message, and the
// reading of whole numbers that the commands' options share.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kit/command_line.h"

namespace slidaroo {
namespace {

using slidekit::CommandLine;
using slidekit::CommandOption;
using slidekit::CommandSyntax;
using slidekit::ParseCommandLine;
using slidekit::UsageError;

// Runs ParseCommandLine on word lists against the option table of a made-up command, "cut", and
// checks the files and values it returns or the UsageError it throws. The option constants serve
// twice: the tables point to them, and the tests pass the same constants to Has and Value to ask
// for a result. The last test covers the number readers, of which WholeNumber returns an empty
// optional for bad text and ReadWholeNumber throws.
constexpr CommandOption kOutput = slidekit::OutputOption("OUT", "the file to write");
// With no argument named, this is a switch: it takes no word after it.
constexpr CommandOption kMono{.name = "--mono", .help = "monochrome"};
// The words in needs end the message for a missing value, "--row needs a row number"; kTarget has
// none and gets "needs a value".
constexpr CommandOption kRow{.name = "--row", .argument = "N", .help = "the first row", .needs = "a row number"};
constexpr CommandOption kTarget{.name = "-t", .argument = "TARGET", .help = "the pane"};
// An option of another command of the same tool.
constexpr CommandOption kScale{.name = "--scale", .argument = "K", .help = "the scale"};

constexpr std::array<const CommandOption*, 4> kOptions{&kOutput, &kMono, &kRow, &kTarget};
// The wider table lets the parser tell another command's option from an unknown one: --scale is
// here but not in kOptions, so the message is that "cut" does not take it.
constexpr std::array<const CommandOption*, 5> kToolOptions{&kOutput, &kMono, &kRow, &kTarget, &kScale};
constexpr CommandSyntax kSyntax{.command = "cut", .options = kOptions, .minFiles = 1, .maxFiles = 2};

CommandLine Parse(const std::vector<std::string>& words, const CommandSyntax& syntax = kSyntax) {
  return ParseCommandLine(syntax, words, kToolOptions);
}

TEST(ToolCommandLineParser, TellsFilesFromOptionsAndTakesEachValue) {
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> files;
    bool mono;
    std::string output, row, target;
  } cases[] = {
      {{"a", "-o", "x", "b"}, {"a", "b"}, false, "x", "", ""},
      {{"--output", "x", "a", "--mono"}, {"a"}, true, "x", "", ""},
      {{"-", "-o", "-"}, {"-"}, false, "-", "", ""},             // "-" alone is a file, also as a value
      {{"", "-o", "x"}, {""}, false, "x", "", ""},               // so is an empty word
      {{"-o", "x", "--", "--mono", "-t"}, {"--mono", "-t"}, false, "x", "", ""},  // after "--" only files
      {{"-o", "x", "a", "--row", "--mono"}, {"a"}, false, "x", "--mono", ""},  // a value may look like an option
      {{"-o", "x", "a", "--row", "3", "--row", "5"}, {"a"}, false, "x", "5", ""},  // the last one counts
      {{"-o", "", "-o", "x", "a"}, {"a"}, false, "x", "", ""},    // an empty output is none given yet
      {{"-t", "%1", "a", "-o", "x", "-t", ""}, {"a"}, false, "x", "", ""},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.words);
    EXPECT_EQ(line.files, c.files) << c.words.size();
    EXPECT_EQ(line.Has(kMono), c.mono);
    EXPECT_EQ(line.Value(kOutput), c.output);
    EXPECT_EQ(line.Value(kRow), c.row);
    EXPECT_EQ(line.Value(kTarget), c.target);
    EXPECT_EQ(line.Value(kMono), "");  // a switch has no value
  }
  // Value gives "" both for an option left out and for one given an empty word; Has tells the two
  // apart.
  EXPECT_FALSE(Parse({"a", "-o", "x"}).Has(kTarget));
  EXPECT_TRUE(Parse({"a", "-o", "x", "-t", ""}).Has(kTarget));
}

TEST(ToolCommandLineParser, RefusesAWrongCommandLineWithTheFirstFaultOnly) {
  // A second output is refused only if the one before it was not empty: "-o x --output" with an
  // empty word fails here, while an empty -o followed by "-o x" is accepted in the test above.
  const struct {
    std::vector<std::string> words;
    std::string says;
  } cases[] = {
      {{"a", "-o", "x", "--scale", "2"}, "\"cut\" takes no option --scale"},
      {{"a", "-o", "x", "--bright"}, "unknown option --bright"},
      {{"a", "-o", "x", "-h"}, "unknown option -h"},
      {{"a", "-o", "x", "--\x1b]0;t\a"}, "unknown option --\\e]0;t\\x07"},  // quoted escaped
      {{"a", "-o"}, "-o needs a file name"},
      {{"a", "-o", "x", "--output"}, "--output needs a file name"},
      {{"a", "-o", "x", "--row"}, "--row needs a row number"},
      {{"a", "-o", "x", "-t"}, "-t needs a value"},
      {{"a", "-o", "x", "-o", "y"}, "only one output file, please"},
      {{"a", "-o", "x", "--output", ""}, "only one output file, please"},
      {{"-o", "x"}, "too few arguments for \"cut\""},
      {{"a", "b", "c", "-o", "x"}, "too many arguments for \"cut\""},
      {{"a"}, "no output file given (-o FILE)"},
      {{"a", "-o", ""}, "no output file given (-o FILE)"},
      // The words in turn, then the count of files, then what is left out.
      {{"--bright", "--scale"}, "unknown option --bright"},
      {{"a", "b", "c", "--scale"}, "\"cut\" takes no option --scale"},
      {{"a", "b", "c"}, "too many arguments for \"cut\""},
      {{}, "too few arguments for \"cut\""},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.words);
      // Reached only if nothing was thrown. ADD_FAILURE does not end the test, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const UsageError& e) {
      EXPECT_EQ(e.message, c.says);
    }
  }
}

// The false makes the output optional, so an empty command line is accepted below.
constexpr CommandOption kFolder = slidekit::OutputOption("DIR", "the folder", false);
constexpr std::array<const CommandOption*, 1> kFolderOnly{&kFolder};

TEST(ToolCommandLineParser, TakesAnyNumberOfFilesAndAnOutputLeftOut) {
  // Without minFiles and maxFiles the count of files is not limited: none and 300 both pass.
  const CommandSyntax syntax{.command = "run", .options = kFolderOnly};
  EXPECT_EQ(Parse({}, syntax).files, std::vector<std::string>{});
  EXPECT_EQ(Parse(std::vector<std::string>(300, "w"), syntax).files.size(), 300u);
  // The "--" keeps -l out of the option look-up, so the words of another command can be passed on
  // as files.
  EXPECT_EQ(Parse({"-o", "d", "--", "ls", "-l"}, syntax).Value(kFolder), "d");
  try {
    Parse({"ls", "-l"}, syntax);
    ADD_FAILURE() << "took -l before --";
  } catch (const UsageError& e) {
    EXPECT_EQ(e.message, "unknown option -l");
  }
}

TEST(ToolCommandLineParser, ReadsWholeNumbersAndNothingElse) {
  // An empty optional means refused. The largest 64-bit value is read and one more is not, and
  // leading zeros do not make 007 anything but 7.
  const struct {
    std::string text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},    {"12", 12},   {"-3", -3},   {"007", 7},   {"9223372036854775807", INT64_MAX},
      {"", {}},    {"+1", {}},   {" 1", {}},   {"1 ", {}},   {"1x", {}},
      {"1.5", {}}, {"0x10", {}}, {"-", {}},    {"9223372036854775808", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(slidekit::WholeNumber(c.text), c.value) << c.text;
  }
  // Both ends of the range are allowed: 8 passes for 1 to 8, and 0 for 0 to 999.
  EXPECT_EQ(slidekit::ReadWholeNumber("--scale", "8", 1, 8), 8);
  EXPECT_EQ(slidekit::ReadWholeNumber("--timeout", "0", 0, 999), 0);
  // 0 and 9 lie just outside the range and 99999999999 far outside it, though it fits in 64 bits;
  // the other two are no numbers. All get the same message.
  for (const std::string text : {"0", "9", "", "2x", "99999999999"}) {
    try {
      slidekit::ReadWholeNumber("--scale", text, 1, 8);
      ADD_FAILURE() << "took " << text;
    } catch (const UsageError& e) {
      EXPECT_EQ(e.message, "--scale takes a whole number from 1 to 8, not \"" + text + "\"");
    }
  }
}

}  // namespace
}  // namespace slidaroo
