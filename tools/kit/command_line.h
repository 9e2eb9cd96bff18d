// A command's command line read against the table of its options, as data: the
// parser reads the table, and the same table is what the command's help, shell
// completions and manual pages can be made from. Also the usage error every
// command reports a wrong command line with, and the reading of whole numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slidekit {

// A wrong command line: the tool says it with a pointer to the command's
// --help, and ends with status 2.
struct UsageError {
  std::string message;
};

// One option of a command.
struct CommandOption {
  std::string_view name = {};      // "--font", or the one letter "-t" of an option with no long name
  std::string_view alias = {};     // another spelling ("-o" of "--output"), or empty
  std::string_view argument = {};  // the value's name in the synopsis ("FONT"); empty for a switch
  std::string_view help = {};      // what it does, in one line
  std::string_view needs = "a value";  // the value as "--font needs a file name" asks for it
  std::string_view twice = {};     // the usage error when it comes again after a value; empty: the last one counts
  std::string_view missing = {};   // the usage error when no value is given; empty: it may be left out
};

// -o/--output: the file (or folder) a command writes, given once. Required
// unless `required` is false.
constexpr CommandOption OutputOption(std::string_view argument, std::string_view help, bool required = true) {
  return {.name = "--output",
          .alias = "-o",
          .argument = argument,
          .help = help,
          .needs = "a file name",
          .twice = "only one output file, please",
          .missing = required ? "no output file given (-o FILE)" : ""};
}

// --force: an existing output file is replaced.
inline constexpr CommandOption kForceOption{.name = "--force", .help = "replace the output file if it exists"};

// No bound on the number of files.
inline constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

// How a command's command line is read.
struct CommandSyntax {
  std::string_view command;                       // its name, as the usage errors say it
  std::span<const CommandOption* const> options;  // the options it takes
  std::size_t minFiles = 0;
  std::size_t maxFiles = kAnyNumber;
};

// A command line as read: the files (or the words of a command to run) in
// order, and the options given.
class CommandLine {
 public:
  std::vector<std::string> files;
  // Every word after the command's name, as given (for a command that hands
  // its command line to a program of its own).
  std::vector<std::string> words;

  // Whether the option was given (a switch, or an option with any value).
  bool Has(const CommandOption& option) const { return given_.contains(option.name); }
  // The option's last value; empty when it was not given.
  const std::string& Value(const CommandOption& option) const;

  void Set(const CommandOption& option, std::string value) { given_[option.name] = std::move(value); }

 private:
  std::map<std::string_view, std::string> given_;
};

// Reads `words`. A word is an option when it begins with "-" (but is not "-"
// alone) and comes before a "--"; every other word is a file. Throws
// UsageError, in this order: for the first word that is an option of the tool
// (one of `toolOptions`) but not of this command, or of none; for an option's
// missing value, or a value given twice where that is refused; then for too
// few or too many files; then for a required option left out.
CommandLine ParseCommandLine(const CommandSyntax& syntax, std::span<const std::string> words,
                             std::span<const CommandOption* const> toolOptions);

// The whole text as a whole number in decimal (a "-" before a negative one),
// or nothing.
std::optional<std::int64_t> WholeNumber(std::string_view text);

// A whole number from `low` to `high` given for `option`, or UsageError.
int ReadWholeNumber(std::string_view option, std::string_view text, int low, int high);

// The whole text as a number in decimal: digits, with a point and more digits
// after it ("2", "0.5", "1.25"); no sign, exponent or other spelling. Nothing
// for anything else.
std::optional<double> DecimalNumber(std::string_view text);

// A number from `low` to `high` given for `option` (as DecimalNumber reads
// it), or UsageError.
double ReadDecimalNumber(std::string_view option, std::string_view text, double low, double high);

}  // namespace slidekit
