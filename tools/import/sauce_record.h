// The SAUCE record that text-art files carry at their end: 128 bytes that
// begin "SAUCE00", optionally a comment block before them ("COMNT" and 64
// bytes a line), and an end-of-file byte 0x1A before that. It says what the
// art is (its width, and whether blinking means a bright background).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace slidekit {

inline constexpr std::size_t kSauceBytes = 128;
inline constexpr std::uint8_t kEndOfFileByte = 0x1A;

struct SauceRecord {
  std::uint8_t dataType = 0;   // 1 character text (ASCII, ANSI ...), 5 binary text (.BIN)
  std::uint8_t fileType = 0;   // for binary text: half the width in characters
  std::uint16_t width = 0;     // characters a line; 0 when the record does not say
  std::uint16_t lines = 0;     // 0 when the record does not say
  bool iceColours = false;     // the blink bit makes the background bright instead
};

struct SauceSplit {
  std::span<const std::uint8_t> content;  // the file without its record, comments and 0x1A
  std::optional<SauceRecord> record;      // nothing when the file has none
};

// Splits a file into its content and its SAUCE record. Without a record, the
// content is the whole file. With one, the comment block the record counts is
// taken off too when it is there, and then one 0x1A right before.
SauceSplit SplitSauce(std::span<const std::uint8_t> file);

}  // namespace slidekit
