// slidekit(1)'s parts made from a command table, on a small table of its own:
// the help shown as written whatever scdoc would read in it, the details'
// paragraphs and indented tables, the options index, and the merge into the
// hand-written page. (The real page, through scdoc and man, is checked by
// tests/docs/manual_pages_test.py.)
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "cli/manual_page.h"

namespace slidaroo {
namespace {

using slidekit::Command;
using slidekit::CommandOption;

TEST(ToolManualPage, TextIsShownAsWritten) {
  struct Case {
    std::string_view text, scdoc;
  };
  for (const Case& c : {
           Case{"plain words, (brackets) and 80 x 25", "plain words, (brackets) and 80 x 25"},
           Case{"*.ans, s_1 and a\\b", "\\*.ans, s\\_1 and a\\\\b"},
           Case{"--every saves one", "\\--every saves one"},  // not a list
           Case{"- alone", "\\- alone"},
           Case{"# not a heading", "\\# not a heading"},
           Case{"[DIR] first", "\\[DIR] first"},  // not a table
           Case{"|a|b|", "\\|a|b|"},
       }) {
    EXPECT_EQ(slidekit::ScdocText(c.text), c.scdoc) << c.text;
  }
  EXPECT_THROW(slidekit::ScdocText(".ans files"), slidekit::ManualError);
}

constexpr CommandOption kOut{.name = "--output", .alias = "-o", .argument = "OUT", .help = "the file to write",
                             .needs = "a file name"};
constexpr CommandOption kOtherOut{.name = "--output", .alias = "-o", .argument = "DIR",
                                  .help = "the folder to write into", .needs = "a file name"};
constexpr CommandOption kForce{.name = "--force", .help = "replace the output file"};
constexpr std::array<const CommandOption*, 2> kMakeOptions{&kOut, &kForce};
constexpr std::array<const CommandOption*, 2> kFillOptions{&kOtherOut, &kForce};

const Command kMake{.name = "make",
                    .synopsis = "IN -o OUT [--force]",
                    .summary = "make a file of IN",
                    .details = "Makes OUT of IN, a *.txt\n"
                               "--force or not. Its formats:\n"
                               "  4000  whole  \\ raw\n"
                               "  2408  window\n"
                               "\n"
                               "The last paragraph.\n",
                    .options = kMakeOptions};
const Command kFill{.name = "fill", .synopsis = "-o DIR [--force]", .summary = "fill a folder",
                    .details = "Fills DIR.\n", .options = kFillOptions};
const std::array<const Command*, 2> kTable{&kMake, &kFill};

TEST(ToolManualPage, EachCommandHasItsSynopsisHelpAndOptions) {
  const std::string commands = slidekit::ManualCommands(std::span(kTable).first(1));
  EXPECT_EQ(commands,
            "## slidekit make\n\n"
            "*slidekit make* IN -o OUT [--force]\n\n"
            "Make a file of IN.\n\n"
            // A paragraph's lines are one line: the second could not start a list.
            "Makes OUT of IN, a \\*.txt --force or not. Its formats:\n\n"
            "```\n"
            "  4000  whole  \\\\ raw\n"
            "  2408  window\n"
            "```\n\n"
            "The last paragraph.\n\n"
            "*\\-o* _OUT_, *\\--output* _OUT_\n\tthe file to write\n\n"
            "*\\--force*\n\treplace the output file\n\n");
}

TEST(ToolManualPage, TheOptionsIndexNamesTheCommandsOfEachSense) {
  EXPECT_EQ(slidekit::ManualOptions(kTable),
            // Alike in both: one line for both commands.
            "*\\--force*\n\treplace the output file (make, fill)\n\n"
            // Another argument and help: a line each, with its argument.
            "*\\-o*, *\\--output*\n\t_OUT_: the file to write (make)++\n_DIR_: the folder to write into (fill)\n\n");
}

TEST(ToolManualPage, TheMarkersOfTheWrittenPageAreReplaced) {
  const std::string page = slidekit::MergeManual("# NAME\n\n{{commands}}\nbetween\n{{options}}\n# END\n", kTable);
  EXPECT_EQ(page, "# NAME\n\n" + slidekit::ManualCommands(kTable) + "between\n" + slidekit::ManualOptions(kTable) +
                      "# END\n");
  // A marker within a line is text.
  EXPECT_EQ(slidekit::MergeManual("see {{commands}}\n", kTable), "see {{commands}}\n");
}

TEST(ToolManualPage, AHelpThatScdocWouldMisreadStopsTheBuild) {
  const Command dotted{.name = "dot", .synopsis = "FILE", .summary = "a command",
                       .details = "First paragraph.\n\n.ans files are text art.\n", .options = {}};
  const std::array<const Command*, 1> table{&dotted};
  EXPECT_THROW(slidekit::ManualCommands(table), slidekit::ManualError);
}

}  // namespace
}  // namespace slidaroo
