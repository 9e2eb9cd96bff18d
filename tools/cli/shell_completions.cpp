/*
 * Writes completion scripts for bash, zsh and fish from the command table. Each of the three
 * generators walks the commands and their options, has the kind of word that follows an option
 * worked out, and turns that kind into its shell's way of offering choices, files, folders or
 * nothing. Descriptions are escaped for the completion syntax where it has special characters, and
 * then quoted for the shell itself. The generators share helpers but no state, and each returns
 * its script as one string.
 */
#include "cli/shell_completions.h"

#include <vector>

#include "kit/tool_name.h"

namespace slidekit {

namespace {

constexpr std::string_view kToolHelpText = "the tool's commands, or with a command, more about it";
constexpr std::string_view kVersionText = "the tool's version and that of Demo.exe it makes screens for";
constexpr std::string_view kCommandHelpText = "more about the command";

// What follows an option on the command line.
enum class ValueKind { kNone, kTyped, kChoice, kFile, kFolder };

struct OptionValue {
  ValueKind kind = ValueKind::kNone;
  // These are views into the option's argument text, so they last only as long as that text does.
  std::vector<std::string_view> choices;  // of a kChoice
};

// A switch takes nothing; "always|never|auto" is one of its words; a file
// name (a folder where the argument is a DIR) is completed as one; anything
// else (a number, a key, a tmux target) is typed.
OptionValue ValueOf(const CommandOption& option) {
  if (option.argument.empty()) return {};
  // Tested before the file name case, so an argument with a bar in it is a list of choices
  // whatever the option's needs say.
  if (option.argument.find('|') != std::string_view::npos) {
    OptionValue value{ValueKind::kChoice, {}};
    std::string_view rest = option.argument;
    // For "always|never|auto" the loop takes "always", then "never", dropping each with its bar;
    // "auto" has no bar after it and is added below.
    for (std::size_t bar; (bar = rest.find('|')) != std::string_view::npos; rest.remove_prefix(bar + 1))
      value.choices.push_back(rest.substr(0, bar));
    value.choices.push_back(rest);
    return value;
  }
  // The kind hangs on the wording of needs: an option whose text lacks "file name" is treated as
  // typed and gets no file completion.
  if (option.needs.find("file name") != std::string_view::npos)
    return {option.argument == "DIR" ? ValueKind::kFolder : ValueKind::kFile, {}};
  return {ValueKind::kTyped, {}};
}

std::vector<std::string_view> Spellings(const CommandOption& option) {
  std::vector<std::string_view> names{option.name};
  if (!option.alias.empty()) names.push_back(option.alias);
  return names;
}

std::string Joined(const std::vector<std::string_view>& words, std::string_view between) {
  std::string joined;
  for (std::string_view word : words) {
    if (!joined.empty()) joined += between;
    joined += word;
  }
  return joined;
}

// The text in single quotes for a POSIX shell (bash and zsh).
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// The text in single quotes for fish, where a backslash escapes too.
std::string FishQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// A description in the brackets of an _arguments entry, or after the colon of
// a _describe entry.
std::string ZshDescription(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Unescaped, a bracket or a colon would end the description early, as both divide the parts of
    // an entry. This comes before ShellQuoted, which protects the added backslashes from the
    // shell.
    if (c == ']' || c == '[' || c == '\\' || c == ':') shown += '\\';
    shown += c;
  }
  return shown;
}

// The script's first lines: where it comes from.
std::string Header(std::string_view shell) {
  return "# " + std::string(shell) + " completion for " + std::string(kToolName) +
         ", made from the tool's command table at build\n"
         "# time by slidekit_docs: a command or an option is changed there, not here.\n";
}

}  // namespace

std::string BashCompletion(std::span<const Command* const> commands) {
  const std::string tool(kToolName);
  const std::string function = "_" + tool;
  std::vector<std::string_view> first;
  for (const Command* command : commands) first.push_back(command->name);
  first.push_back(kHelpOption);
  first.push_back(kVersionOption);

  std::string script = Header("bash");
  script += function + "() {\n";
  script += "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i\n";
  script += "  COMPREPLY=()\n";
  // Word 0 is the tool, so at word 1 a command or one of the tool's own options is being typed.
  script += "  if ((COMP_CWORD == 1)); then\n";
  script += "    mapfile -t COMPREPLY < <(compgen -W " + ShellQuoted(Joined(first, " ")) + " -- \"$cur\")\n";
  script += "    return 0\n";
  script += "  fi\n";
  script += "  # After \"--\" every word is a file, or a command to run and its arguments.\n";
  script += "  for ((i = 2; i < COMP_CWORD; i++)); do\n";
  // Returning with COMPREPLY empty leaves the word to the default file completion set on the last
  // line of the script.
  script += "    [[ ${COMP_WORDS[i]} == -- ]] && return 0\n";
  script += "  done\n";
  script += "  local options\n";
  script += "  case ${COMP_WORDS[1]} in\n";
  for (const Command* command : commands) {
    script += "    " + std::string(command->name) + ")\n";
    std::string values;
    std::vector<std::string_view> spellings;
    for (const CommandOption* option : command->options) {
      const std::vector<std::string_view> names = Spellings(*option);
      // Added before the switch, since a switch option leaves the loop by continue and must still
      // be offered by name.
      spellings.insert(spellings.end(), names.begin(), names.end());
      const OptionValue value = ValueOf(*option);
      std::string action;
      switch (value.kind) {
        case ValueKind::kNone:
          continue;
        case ValueKind::kTyped:  // nothing to offer, not even a file
          // Turns the default completion off for this one word; an empty COMPREPLY alone would
          // bring up file names.
          action = "compopt +o default 2>/dev/null";
          break;
        case ValueKind::kChoice:
          action = "mapfile -t COMPREPLY < <(compgen -W " + ShellQuoted(Joined(value.choices, " ")) + " -- \"$cur\")";
          break;
        case ValueKind::kFile:  // the default completion
          action = ":";
          break;
        case ValueKind::kFolder:
          action = "compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")";
          break;
      }
      // One case pattern holds both spellings, joined by a bar. Its return keeps the option names
      // from being offered where a value is due.
      values += "        " + Joined(names, "|") + ") " + action + "; return 0 ;;\n";
    }
    // The inner case is written only for commands that have an option with a value.
    if (!values.empty()) script += "      case $prev in\n" + values + "      esac\n";
    spellings.push_back(kHelpOption);
    script += "      options=" + ShellQuoted(Joined(spellings, " ")) + "\n";
    script += "      ;;\n";
  }
  script += "    *) return 0 ;;\n";
  script += "  esac\n";
  // Options are offered only once a dash is typed; otherwise COMPREPLY stays empty and files are
  // completed.
  script += "  [[ $cur == -* ]] && mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n";
  script += "  return 0\n";
  script += "}\n";
  script += "complete -o default -F " + function + " " + tool + "\n";
  return script;
}

std::string ZshCompletion(std::span<const Command* const> commands) {
  const std::string tool(kToolName);
  // zsh looks for #compdef on the first line of a completion file, so the header comes after it.
  std::string script = "#compdef " + tool + "\n" + Header("zsh");
  script += "_" + tool + "() {\n";
  script += "  local -a commands\n";
  script += "  commands=(\n";
  for (const Command* command : commands)
    script += "    " + ShellQuoted(std::string(command->name) + ":" + ZshDescription(command->summary)) + "\n";
  script += "  )\n";
  script += "  if ((CURRENT == 2)); then\n";
  script += "    if [[ $PREFIX == -* ]]; then\n";
  script += "      _arguments " + ShellQuoted(std::string(kHelpOption) + "[" + ZshDescription(kToolHelpText) + "]") +
            " " + ShellQuoted(std::string(kVersionOption) + "[" + ZshDescription(kVersionText) + "]") + "\n";
  script += "    else\n";
  script += "      _describe -t commands " + ShellQuoted(tool + " command") + " commands\n";
  script += "    fi\n";
  script += "    return\n";
  script += "  fi\n";
  script += "  # The command's own words, as though it were the command.\n";
  // Saved before the shift, which moves the command to the first place in words. CURRENT is
  // lowered with it, so that both still point to the same word: 3 becomes 2.
  script += "  local command=$words[2]\n";
  script += "  shift words\n";
  script += "  ((CURRENT--))\n";
  script += "  case $command in\n";
  for (const Command* command : commands) {
    script += "    (" + std::string(command->name) + ")\n";
    // With -S, no options are completed after a "--".
    script += "      _arguments -S";
    for (const CommandOption* option : command->options) {
      const std::vector<std::string_view> names = Spellings(*option);
      // A list in parentheses before an entry names what it rules out: once one spelling is on the
      // line, neither is offered again.
      const std::string exclusive = names.size() > 1 ? "(" + Joined(names, " ") + ")" : "";
      const OptionValue value = ValueOf(*option);
      std::string argument;
      const std::string message = ":" + ZshDescription(option->argument) + ":";
      switch (value.kind) {
        case ValueKind::kNone:
          break;
        case ValueKind::kTyped:
          // A lone space as the action makes zsh show the message and complete nothing.
          argument = message + " ";
          break;
        case ValueKind::kChoice:
          argument = message + "(" + Joined(value.choices, " ") + ")";
          break;
        case ValueKind::kFile:
          argument = message + "_files";
          break;
        case ValueKind::kFolder:
          argument = message + "_files -/";
          break;
      }
      // Each spelling needs an entry of its own, with the same help and argument.
      for (std::string_view name : names)
        script += " \\\n        " +
                  ShellQuoted(exclusive + std::string(name) + "[" + ZshDescription(option->help) + "]" + argument);
    }
    script += " \\\n        " + ShellQuoted(std::string(kHelpOption) + "[" + ZshDescription(kCommandHelpText) + "]");
    script += " \\\n        '*:file:_files'\n";
    script += "      ;;\n";
  }
  script += "  esac\n";
  script += "}\n";
  // When zsh autoloads the file, its first call runs this body, which defines the function and
  // must then also call it.
  script += "_" + tool + " \"$@\"\n";
  return script;
}

std::string FishCompletion(std::span<const Command* const> commands) {
  const std::string tool(kToolName);
  const std::string complete = "complete -c " + tool;
  std::string script = Header("fish");
  // Where a command would stand: the commands and the tool's own options.
  const std::string first = complete + " -n __fish_use_subcommand -f";
  for (const Command* command : commands)
    script += first + " -a " + std::string(command->name) + " -d " + FishQuoted(command->summary) + "\n";
  // fish wants the name of a long option without its dashes, hence the cut of two characters.
  script += first + " -l " + std::string(kHelpOption.substr(2)) + " -d " + FishQuoted(kToolHelpText) + "\n";
  script += first + " -l " + std::string(kVersionOption.substr(2)) + " -d " + FishQuoted(kVersionText) + "\n";
  for (const Command* command : commands) {
    const std::string after = complete + " -n " + FishQuoted("__fish_seen_subcommand_from " + std::string(command->name));
    for (const CommandOption* option : command->options) {
      std::string line = after;
      for (std::string_view name : Spellings(*option)) {
        // Three forms are told apart: "--mono" becomes -l mono, a dash with one letter becomes -s,
        // and a longer word after a single dash becomes -o.
        if (name.starts_with("--"))
          line += " -l " + std::string(name.substr(2));
        else if (name.size() == 2)
          line += " -s " + std::string(name.substr(1));
        else
          line += " -o " + std::string(name.substr(1));
      }
      const OptionValue value = ValueOf(*option);
      switch (value.kind) {
        case ValueKind::kNone:
          break;
        case ValueKind::kTyped:
          // -x means that a value is required and files are not offered; -r -F below requires one
          // and does offer files.
          line += " -x";
          break;
        case ValueKind::kChoice:
          line += " -x -a " + FishQuoted(Joined(value.choices, " "));
          break;
        case ValueKind::kFile:
          line += " -r -F";
          break;
        case ValueKind::kFolder:
          // In single quotes, so that fish lists the folders at completion time and not when the
          // script is loaded.
          line += " -x -a '(__fish_complete_directories)'";
          break;
      }
      script += line + " -d " + FishQuoted(option->help) + "\n";
    }
    script += after + " -l " + std::string(kHelpOption.substr(2)) + " -d " + FishQuoted(kCommandHelpText) + "\n";
  }
  return script;
}

}  // namespace slidekit
