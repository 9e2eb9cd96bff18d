#include "cli/manual_page.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>
#include <vector>

#include "kit/tool_name.h"

namespace slidekit {

namespace {

// The characters scdoc reads as formatting wherever they stand.
bool FormatsText(char c) { return c == '*' || c == '_' || c == '\\'; }

// The characters that make a line a list (-), a heading (#) or a table (| [ ]).
bool StartsABlock(char c) { return c == '-' || c == '#' || c == '|' || c == '[' || c == ']'; }

// A literal block's line: scdoc reads only the backslash in it.
std::string LiteralLine(std::string_view line) {
  std::string shown;
  for (const char c : line) {
    if (c == '\\') shown += '\\';
    shown += c;
  }
  return shown;
}

// The help's lines of an indented table or list keep their layout.
bool Indented(std::string_view line) { return line.starts_with("  "); }

std::string Sentence(std::string_view summary) {
  std::string sentence(summary);
  if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  return sentence + ".";
}

// The details as scdoc: a paragraph's lines joined into one (so that no line
// but the paragraph's first can start a block), indented lines in a literal
// block.
std::string Details(std::string_view details) {
  std::string page;
  std::string paragraph;
  std::vector<std::string_view> literal;
  const auto endParagraph = [&] {
    if (paragraph.empty()) return;
    page += ScdocText(paragraph) + "\n\n";
    paragraph.clear();
  };
  const auto endLiteral = [&] {
    if (literal.empty()) return;
    page += "```\n";
    for (std::string_view line : literal) page += LiteralLine(line) + "\n";
    page += "```\n\n";
    literal.clear();
  };
  std::size_t start = 0;
  while (start < details.size()) {
    std::size_t end = details.find('\n', start);
    if (end == std::string_view::npos) end = details.size();
    const std::string_view line = details.substr(start, end - start);
    start = end + 1;
    if (line.find_first_not_of(' ') == std::string_view::npos) {
      endParagraph();
      endLiteral();
    } else if (Indented(line)) {
      endParagraph();
      literal.push_back(line);
    } else {
      endLiteral();
      if (!paragraph.empty()) paragraph += ' ';
      paragraph += line;
    }
  }
  endParagraph();
  endLiteral();
  return page;
}

// "*-o* _DIR_, *--output* _DIR_": the short spelling first.
std::string Spellings(const CommandOption& option) {
  std::vector<std::string_view> names{option.name};
  if (!option.alias.empty()) {
    if (option.alias.size() < option.name.size())
      names.insert(names.begin(), option.alias);
    else
      names.push_back(option.alias);
  }
  std::string shown;
  for (std::string_view name : names) {
    if (!shown.empty()) shown += ", ";
    shown += "*" + ScdocText(name) + "*";
    if (!option.argument.empty()) shown += " _" + ScdocText(option.argument) + "_";
  }
  return shown;
}

}  // namespace

std::string ScdocText(std::string_view text) {
  if (text.starts_with('.'))
    throw ManualError("a paragraph of the help begins with \".\": \"" + std::string(text.substr(0, 40)) + "\"");
  std::string shown;
  if (!text.empty() && StartsABlock(text[0])) shown += '\\';
  for (const char c : text) {
    if (FormatsText(c)) shown += '\\';
    shown += c;
  }
  return shown;
}

std::string ManualCommands(std::span<const Command* const> commands) {
  std::string page;
  for (const Command* command : commands) {
    const std::string name = std::string(kToolName) + " " + std::string(command->name);
    page += "## " + ScdocText(name) + "\n\n";
    page += "*" + ScdocText(name) + "* " + ScdocText(command->synopsis) + "\n\n";
    page += ScdocText(Sentence(command->summary)) + "\n\n";
    page += Details(command->details);
    for (const CommandOption* option : command->options)
      page += Spellings(*option) + "\n\t" + ScdocText(option->help) + "\n\n";
  }
  return page;
}

std::string ManualOptions(std::span<const Command* const> commands) {
  // One entry an option's spellings, by its long name without the dashes;
  // under it each sense (argument and help) with the commands that take it so.
  struct Sense {
    std::string_view argument, help;
    std::vector<std::string_view> takers;
  };
  struct Entry {
    const CommandOption* first = nullptr;
    std::vector<Sense> senses;
  };
  std::map<std::tuple<std::string, std::string_view, std::string_view>, Entry> entries;
  for (const Command* command : commands) {
    for (const CommandOption* option : command->options) {
      std::string key(option->name.substr(option->name.find_first_not_of('-')));
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      Entry& entry = entries[{key, option->name, option->alias}];
      if (entry.first == nullptr) entry.first = option;
      auto sense = std::find_if(entry.senses.begin(), entry.senses.end(), [&](const Sense& s) {
        return s.argument == option->argument && s.help == option->help;
      });
      if (sense == entry.senses.end()) sense = entry.senses.insert(sense, {option->argument, option->help, {}});
      sense->takers.push_back(command->name);
    }
  }
  std::string page;
  for (const auto& item : entries) {
    const Entry& entry = item.second;  // a name a lambda can take, unlike a structured binding in C++20
    const bool oneArgument = std::all_of(entry.senses.begin(), entry.senses.end(),
                                         [&](const Sense& s) { return s.argument == entry.first->argument; });
    CommandOption shown = *entry.first;
    if (!oneArgument) shown.argument = {};
    std::string lines;
    for (const Sense& sense : entry.senses) {
      std::string takers;
      for (std::string_view taker : sense.takers) takers += std::string(takers.empty() ? "" : ", ") + std::string(taker);
      if (!lines.empty()) lines += "++\n";
      if (!oneArgument) lines += "_" + ScdocText(sense.argument) + "_: ";
      lines += ScdocText(std::string(sense.help) + " (" + takers + ")");
    }
    page += Spellings(shown) + "\n\t" + lines + "\n\n";
  }
  return page;
}

std::string MergeManual(std::string_view page, std::span<const Command* const> commands) {
  std::string merged;
  std::size_t start = 0;
  while (start < page.size()) {
    std::size_t end = page.find('\n', start);
    if (end == std::string_view::npos) end = page.size();
    const std::string_view line = page.substr(start, end - start);
    start = end + 1;
    if (line == kCommandsMarker) {
      merged += ManualCommands(commands);
    } else if (line == kOptionsMarker) {
      merged += ManualOptions(commands);
    } else {
      merged += std::string(line) + "\n";
    }
  }
  return merged;
}

}  // namespace slidekit
