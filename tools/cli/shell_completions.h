// The tool's shell completions for bash, zsh and fish, made from the command
// table: the commands with their summaries, each command's options with their
// help, and what an option's value is (one of the words its argument lists,
// a file or a folder, or a value to type). A word that is no option's value
// completes as a file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace slidekit {

// What the tool itself takes where a command would stand (its help and its
// version), and what every command takes besides its own options.
inline constexpr std::string_view kHelpOption = "--help";
inline constexpr std::string_view kVersionOption = "--version";

// A script for bash (loaded from bash-completion's folder, or sourced), for
// zsh (an autoloaded _slidekit in $fpath) and for fish (vendor_completions.d).
std::string BashCompletion(std::span<const Command* const> commands);
std::string ZshCompletion(std::span<const Command* const> commands);
std::string FishCompletion(std::span<const Command* const> commands);

}  // namespace slidekit
