// The parts of slidekit(1) that are made from the command table, in scdoc
// (which the build turns into roff): each command with its synopsis, help and
// options, and every option with the commands that take it. The rest of the
// page is written by hand, with a line that stands for each made part.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace slidekit {

// A command's help that scdoc could not show as it is written.
struct ManualError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The lines of the hand-written page that the made parts take the place of.
inline constexpr std::string_view kCommandsMarker = "{{commands}}";
inline constexpr std::string_view kOptionsMarker = "{{options}}";

// Text that scdoc shows as written: its formatting characters (* _ \) and a
// line's first character that would start a list, a heading or a table
// escaped. Throws ManualError for text that begins with "." (which scdoc reads
// as a list of numbers and roff as a request).
std::string ScdocText(std::string_view text);

// One sub-section a command, in the order of `commands`: "slidekit NAME" and
// its synopsis, the summary as a sentence, the details (their paragraphs as
// text, their indented lines as they are, in a literal block), and its
// options with their help. Throws ManualError.
std::string ManualCommands(std::span<const Command* const> commands);

// Every option of the commands, by its spellings and argument, with its help
// and the commands that take it in that sense; options alike in all three are
// one entry.
std::string ManualOptions(std::span<const Command* const> commands);

// The hand-written page with each line that is a marker replaced by its part.
std::string MergeManual(std::string_view page, std::span<const Command* const> commands);

}  // namespace slidekit
