// What the tool's messages show of its input. A file name, a command word or a
// piece of a screen source may hold any bytes; written raw into a message, an
// escape sequence among them would act on the user's terminal (set its title,
// its clipboard, move its cursor). So every input is quoted escaped and cut to
// a bounded length, and every finished message line is checked once more.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kit/tool_io.h"

namespace slidekit {

// At most this many bytes of a message show one input (before "...").
inline constexpr std::size_t kQuotedLimit = 120;
// A finished message line is cut at this many bytes.
inline constexpr std::size_t kMessageLineLimit = 1000;

// The input as a message shows it: printable ASCII and printable UTF-8
// characters as they are; a backslash as "\\"; ESC, tab, line feed and
// carriage return as "\e", "\t", "\n", "\r"; any other control byte, DEL and
// every byte that is not part of well-formed UTF-8 as "\xHH"; a well-formed
// character that controls rather than shows (U+0080-U+009F, the direction and
// zero-width format characters, the line and paragraph separators) as "?".
// Longer than kQuotedLimit bytes, it is cut at a character and ends in "...".
std::string Shown(std::string_view input);

// A message made safe for a terminal whatever it holds: line feeds are kept,
// every other control byte or character, DEL and every byte outside
// well-formed UTF-8 becomes "?", and a line longer than kMessageLineLimit
// bytes is cut and ends in "...". Text that Shown() made passes unchanged.
std::string SafeMessageText(std::string_view text);

// A name as a command that a message suggests writes it, to be typed into a
// shell: Shown(name), in single quotes when it holds anything but letters,
// digits and "_./-+,:@%=" (a quote within as '\'').
std::string ShownAsShellWord(std::string_view name);

// An input as messages name it: "standard input" for "-", else Shown(path).
std::string ShownInput(const std::string& path);

// The failure of an input whose length is no screen file format's.
std::string NotAScreenFileMessage(const std::string& path, std::size_t length);

// Adds a warning of `command` to standard error (io.err), on a line of its
// own: "slidekit COMMAND: warning: WARNING".
void Warn(ToolIo& io, std::string_view command, std::string_view warning);

// The warning for `count` characters (one or more) that have no code page 437
// glyph and were replaced.
std::string ReplacedCharactersWarning(int count);

// Adds a line of a command's report to standard output (io.out), made safe
// by SafeMessageText(). (Standard error needs no such call: the tool makes
// whatever a command adds there safe.)
void SayLine(ToolIo& io, std::string_view line);

// Whether text is safe for a terminal: well-formed UTF-8 with no control
// character (C0, DEL, C1, nor those Shown() writes as "?") except the line feed.
bool IsSafeMessageText(std::string_view text);

}  // namespace slidekit
