/*
 * Decodes text one UTF-8 character at a time and rewrites what a terminal would act on.
 * CharacterAt() is the one decoder: Shown(), SafeMessageText() and IsSafeMessageText() all step
 * through their text by the length it returns. Shown() escapes a single input so that its bytes
 * can still be told apart, while SafeMessageText() takes a finished message line by line and puts
 * "?" instead. Warn() and SayLine() append to a ToolIo, and of the two only SayLine() passes its
 * text through SafeMessageText().
 */
#include "kit/tool_messages.h"

#include <array>
#include <cstdint>

#include "kit/tool_name.h"

namespace slidekit {

namespace {

constexpr char32_t kNotUtf8 = 0xFFFFFFFF;
constexpr std::string_view kCut = "...";

struct Character {
  char32_t code;       // kNotUtf8 for a byte outside well-formed UTF-8
  std::size_t length;  // bytes it takes (1 for a byte outside well-formed UTF-8)
};

// The character at `at`: well-formed UTF-8 only (no overlong forms, no
// surrogates, nothing past U+10FFFF); anything else is one stray byte.
Character CharacterAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  if (lead < 0x80) return {lead, 1};
  // The high bits of the lead byte give the length: 110 means two bytes, 1110 three, 11110 four. A
  // continuation byte or any other lead gives 0.
  const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return {kNotUtf8, 1};
  // Keeps the payload bits of the lead. For C3 A9 the mask 0x7F >> 2 is 0x1F, which leaves 3; the
  // next byte adds 0x29, giving 3 * 64 + 41 = 233, U+00E9.
  char32_t code = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[at + k]);
    // Only the lead counts as stray, so the byte that broke the sequence is decoded afresh at the
    // next step.
    if ((next & 0xC0) != 0x80) return {kNotUtf8, 1};
    code = (code << 6) | (next & 0x3Fu);
  }
  // The smallest code that needs each length, indexed by length: C0 80 decodes to 0, below 0x80,
  // and is refused as overlong.
  static constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {kNotUtf8, 1};
  return {code, length};
}

bool IsAsciiControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Well-formed characters that a terminal takes as an instruction, or that
// change how the text around them reads, rather than drawing a glyph.
bool IsControlCharacter(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

std::string Hex(std::uint8_t b) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return std::string("\\x") + kDigits[b >> 4] + kDigits[b & 0xF];
}

std::string EscapedCharacter(std::string_view text, std::size_t at, const Character& c) {
  if (c.code == kNotUtf8) return Hex(static_cast<std::uint8_t>(text[at]));
  // These cases must come before the IsAsciiControl() test, which would write ESC, tab and the
  // line ends in hex.
  switch (c.code) {
    case '\\': return "\\\\";
    case 0x1B: return "\\e";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: break;
  }
  if (IsAsciiControl(c.code)) return Hex(static_cast<std::uint8_t>(c.code));
  if (IsControlCharacter(c.code)) return "?";
  return std::string(text.substr(at, c.length));
}

// Appends a line, cut at a character boundary when it is too long.
void AppendSafeLine(std::string_view line, std::string& out) {
  std::string safe;
  std::size_t fits = 0;  // the length that leaves room for the mark of a cut
  for (std::size_t at = 0; at < line.size();) {
    const Character c = CharacterAt(line, at);
    const bool control = c.code == kNotUtf8 || IsAsciiControl(c.code) || IsControlCharacter(c.code);
    safe += control ? std::string_view("?") : line.substr(at, c.length);
    at += c.length;
    // Stops growing once the mark would no longer fit: a line of 1001 ASCII characters leaves it
    // at 997, and with "..." the result is exactly 1000 bytes.
    if (safe.size() + kCut.size() <= kMessageLineLimit) fits = safe.size();
    if (safe.size() > kMessageLineLimit) {
      safe.resize(fits);
      safe += kCut;
      break;
    }
  }
  out += safe;
}

}  // namespace

std::string Shown(std::string_view input) {
  std::string shown;
  std::size_t fits = 0;  // the length of the pieces that leave room for the mark of a cut
  for (std::size_t at = 0; at < input.size();) {
    const Character c = CharacterAt(input, at);
    shown += EscapedCharacter(input, at, c);
    at += c.length;
    if (shown.size() + kCut.size() <= kQuotedLimit) fits = shown.size();
    if (shown.size() > kQuotedLimit) {
      // Cuts between whole pieces, so an escape such as "\x07" is kept entire or dropped.
      shown.resize(fits);
      return shown += kCut;
    }
  }
  return shown;
}

std::string SafeMessageText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    AppendSafeLine(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), out);
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string ShownAsShellWord(std::string_view name) {
  const std::string shown = Shown(name);
  const bool plain = !shown.empty() && shown.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789_./-+,:@%=") == std::string::npos;
  if (plain) return shown;
  std::string quoted = "'";
  // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
  for (const char c : shown) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ShownInput(const std::string& path) { return path == "-" ? std::string("standard input") : Shown(path); }

std::string NotAScreenFileMessage(const std::string& path, std::size_t length) {
  return Shown(path) + " is not a screen file: " + std::to_string(length) + " bytes is the length of no format";
}

void Warn(ToolIo& io, std::string_view command, std::string_view warning) {
  io.err += std::string(kToolName) + " " + std::string(command) + ": warning: " + std::string(warning) + "\n";
}

std::string ReplacedCharactersWarning(int count) {
  return std::to_string(count) + (count == 1 ? " character has" : " characters have") +
         " no code page 437 glyph and became \"?\"";
}

void SayLine(ToolIo& io, std::string_view line) {
  io.out += SafeMessageText(line);
  io.out += '\n';
}

// Makes the same three tests as AppendSafeLine(), so the two must change together. The length of
// lines is not checked.
bool IsSafeMessageText(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Character c = CharacterAt(text, at);
    if (c.code == kNotUtf8 || (IsAsciiControl(c.code) && c.code != '\n') || IsControlCharacter(c.code)) return false;
    at += c.length;
  }
  return true;
}

}  // namespace slidekit
