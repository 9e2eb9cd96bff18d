/*
 * Reads command lines against a table of options, and reads the numbers given as their values.
 * ParseCommandLine walks the words once, sorting them into files and options, and checks the
 * number of files and the required options only after that. Whatever is wrong is thrown as a
 * UsageError, while WholeNumber and DecimalNumber return nothing for a bad text and leave the
 * wording to their Read counterparts.
 */
#include "kit/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "kit/tool_messages.h"
#include "runtime/number_reading.h"

namespace slidekit {

namespace {

// The option with this name or alias, or null. An empty alias is skipped so that it cannot match
// an empty word.
const CommandOption* Named(std::span<const CommandOption* const> options, std::string_view word) {
  const auto found = std::find_if(options.begin(), options.end(), [&](const CommandOption* option) {
    return option->name == word || (!option->alias.empty() && option->alias == word);
  });
  return found == options.end() ? nullptr : *found;
}

}  // namespace

const std::string& CommandLine::Value(const CommandOption& option) const {
  // Static, because the function returns a reference that has to stay valid after the call.
  static const std::string kNone;
  const auto found = given_.find(option.name);
  return found == given_.end() ? kNone : found->second;
}

CommandLine ParseCommandLine(const CommandSyntax& syntax, std::span<const std::string> words,
                             std::span<const CommandOption* const> toolOptions) {
  CommandLine line;
  line.words.assign(words.begin(), words.end());
  const std::string command(syntax.command);
  bool onlyFiles = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The test for an empty word comes before word[0], and an empty word counts as a file.
    if (onlyFiles || word == "-" || word.empty() || word[0] != '-') {
      line.files.push_back(word);
      continue;
    }
    if (word == "--") {
      onlyFiles = true;
      continue;
    }
    const CommandOption* option = Named(syntax.options, word);
    if (option == nullptr) {
      // Tells an option that belongs elsewhere in the tool from one that is unknown to all of it.
      if (Named(toolOptions, word) != nullptr) throw UsageError{"\"" + command + "\" takes no option " + Shown(word)};
      throw UsageError{"unknown option " + Shown(word)};
    }
    // A switch is stored with an empty value, so Has finds it while Value looks the same as if it
    // were absent.
    if (option->argument.empty()) {
      line.Set(*option, {});
      continue;
    }
    if (i + 1 == words.size()) throw UsageError{word + " needs " + std::string(option->needs)};
    // Goes by the value and not by presence: after an empty value, the option may be given again.
    if (!option->twice.empty() && !line.Value(*option).empty()) throw UsageError{std::string(option->twice)};
    // The next word is the value whatever it looks like, so "-o --force" names a file "--force";
    // ++i keeps it from being read again.
    line.Set(*option, words[++i]);
  }
  if (line.files.size() < syntax.minFiles) throw UsageError{"too few arguments for \"" + command + "\""};
  if (line.files.size() > syntax.maxFiles) throw UsageError{"too many arguments for \"" + command + "\""};
  // An empty value counts as left out here, so --output "" is refused where an output is required.
  for (const CommandOption* option : syntax.options)
    if (!option->missing.empty() && line.Value(*option).empty()) throw UsageError{std::string(option->missing)};
  return line;
}

std::optional<std::int64_t> WholeNumber(std::string_view text) {
  std::int64_t value = 0;
  // from_chars skips no blanks and takes no "+", and the test of end refuses anything after the
  // digits, so " 5", "+5" and "5x" all give nothing.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int ReadWholeNumber(std::string_view option, std::string_view text, int low, int high) {
  const std::optional<std::int64_t> value = WholeNumber(text);
  if (!value || *value < low || *value > high)
    throw UsageError{std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + Shown(text) + "\""};
  // Fits, because the value was just found to lie between two ints.
  return static_cast<int>(*value);
}

std::optional<double> DecimalNumber(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // At most 15 digits on each side of the point, and at least one: ".5" and "5." are refused, and
  // so is "1.2.3", whose fraction would be "2.3".
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.size() <= 15 &&
           std::all_of(part.begin(), part.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  };
  if (!digits(whole) || (point != std::string_view::npos && !digits(fraction))) return std::nullopt;
  // Plain digits with an optional fraction, read as the player reads its
  // numbers (the C library's decimal reader, rounded to the nearest double).
  return slidaroo::ReadNumber(text);
}

double ReadDecimalNumber(std::string_view option, std::string_view text, double low, double high) {
  const std::optional<double> value = DecimalNumber(text);
  if (!value || *value < low || *value > high) {
    const auto shown = [](double n) {
      char out[32];
      std::snprintf(out, sizeof out, "%g", n);
      return std::string(out);
    };
    throw UsageError{std::string(option) + " takes a number from " + shown(low) + " to " + shown(high) + ", not \"" +
                     Shown(text) + "\""};
  }
  return *value;
}

}  // namespace slidekit
