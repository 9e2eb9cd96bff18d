// The command table as data: each command's entry is complete enough to make
// its help, shell completions or a manual page from, its synopsis names
// exactly the options its table holds, and an option of one command given to
// another is refused as such.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_table.h"

namespace slidaroo {
namespace {

using slidekit::Command;
using slidekit::CommandOption;
using slidekit::Commands;

// The words of a synopsis, without the brackets around optional ones.
std::vector<std::string> SynopsisWords(std::string_view synopsis) {
  std::istringstream in{std::string(synopsis)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    std::erase(word, '[');
    std::erase(word, ']');
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

bool Takes(const Command& command, std::string_view word) {
  for (const CommandOption* option : command.options)
    if (option->name == word || option->alias == word) return true;
  return false;
}

TEST(ToolCommandTable, EveryCommandIsDescribedWholeOnce) {
  ASSERT_FALSE(Commands().empty());
  std::set<std::string_view> names;
  for (const Command* command : Commands()) {
    SCOPED_TRACE(std::string(command->name));
    EXPECT_TRUE(names.insert(command->name).second);
    EXPECT_FALSE(command->synopsis.empty());
    EXPECT_FALSE(command->summary.empty());
    EXPECT_NE(command->summary.back(), '.');  // the help adds the full stop
    ASSERT_FALSE(command->details.empty());
    EXPECT_EQ(command->details.back(), '\n');
    EXPECT_LE(command->minFiles, command->maxFiles);
    EXPECT_NE(command->run, nullptr);
    std::set<std::string_view> spellings;
    for (const CommandOption* option : command->options) {
      SCOPED_TRACE(std::string(option->name));
      EXPECT_EQ(option->name.substr(0, 1), "-");
      EXPECT_TRUE(spellings.insert(option->name).second);
      if (!option->alias.empty()) {
        EXPECT_TRUE(spellings.insert(option->alias).second);
      }
      EXPECT_FALSE(option->help.empty());
      EXPECT_FALSE(option->needs.empty());
    }
  }
}

// What a completion or a manual page would say of the options is what the
// usage line says.
TEST(ToolCommandTable, EachSynopsisNamesExactlyTheOptionsOfItsTable) {
  for (const Command* command : Commands()) {
    SCOPED_TRACE(std::string(command->name));
    const std::vector<std::string> words = SynopsisWords(command->synopsis);
    for (const CommandOption* option : command->options) {
      bool named = false;
      for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] != option->name && words[i] != option->alias) continue;
        named = option->argument.empty() || (i + 1 < words.size() && words[i + 1] == option->argument);
        if (named) break;
      }
      EXPECT_TRUE(named) << option->name << " " << option->argument << " in " << command->synopsis;
    }
    for (const std::string& word : words) {
      if (word == "--") break;  // the command to run follows
      if (word[0] == '-') {
        EXPECT_TRUE(Takes(*command, word)) << word << " is in the synopsis, not the table";
      }
    }
  }
}

TEST(ToolCommandTable, AnOptionOfAnotherCommandIsRefusedAsSuch) {
  std::size_t refused = 0;
  for (const Command* command : Commands())
    for (const Command* other : Commands())
      for (const CommandOption* option : other->options) {
        if (Takes(*command, option->name)) continue;
        slidekit::ToolIo io;
        EXPECT_EQ(slidekit::RunTool({std::string(command->name), std::string(option->name)}, io), 2);
        EXPECT_EQ(io.err, "slidekit " + std::string(command->name) + ": \"" + std::string(command->name) +
                              "\" takes no option " + std::string(option->name) + " (try slidekit " +
                              std::string(command->name) + " --help)\n");
        EXPECT_EQ(io.out, "");
        ++refused;
      }
  EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace slidaroo
