// The search for a settings record in the executable file: the file is read in
// overlapping windows of at most 5000 bytes, one window held at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slidaroo {

inline constexpr std::int64_t kSearchWindowSize = 5000;
// Neighbouring windows share this many bytes, so that a record cut by the end
// of one window lies whole in the next.
inline constexpr std::int64_t kSearchWindowOverlap = 100;

// Where a record was found. Positions are 1-based, as the file's first byte is
// position 1.
struct SettingsRecordMatch {
  std::int64_t windowStart = 1;      // file position of the window's first byte
  std::vector<std::uint8_t> window;  // the window's bytes
  std::int64_t keyPosition = 1;      // position of the key within the window
  std::int64_t keyLength = 0;

  // The file position of the first digit, just behind the key.
  std::int64_t DigitsPosition() const { return windowStart + keyPosition - 1 + keyLength; }
  // The three digits that follow the key.
  std::string Digits() const;
};

// The first record of this key in the open file: the first occurrence of the
// key, letter case included, that three decimal digits follow. Occurrences not
// followed by three digits are passed over. A window that cannot be read is a
// failure (through the error trap) and counts as not holding the key; the
// search goes on with the next window. Nothing when no record is found.
// `betweenWindows` runs before each window after the first (it may end the
// run, so that a search through a large file never holds up its end).
std::optional<SettingsRecordMatch> FindSettingsRecord(int file, std::string_view key,
                                                      const std::function<void()>& betweenWindows = {});

}  // namespace slidaroo
