#include "settings/find_settings_record.h"

#include <algorithm>
#include <span>

#include "runtime/file_access.h"
#include "settings/settings_records.h"

namespace slidaroo {

namespace {

bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// The 0-based index in the window of the key followed by its digits. An
// occurrence whose digits run past the window's end is left to the next
// window, which holds it whole (the windows overlap by more than a record);
// in the file's last window it is no record.
std::optional<std::size_t> SearchWindow(const std::vector<std::uint8_t>& window, std::string_view key) {
  const auto recordLength = key.size() + kRecordDigitCount;
  auto from = window.begin();
  for (;;) {
    auto hit = std::search(from, window.end(), key.begin(), key.end(),
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
    if (hit == window.end()) return std::nullopt;
    const auto index = static_cast<std::size_t>(hit - window.begin());
    if (index + recordLength > window.size()) return std::nullopt;
    const auto digits = hit + static_cast<std::ptrdiff_t>(key.size());
    if (std::all_of(digits, digits + kRecordDigitCount, IsDigit)) return index;
    from = hit + 1;
  }
}

}  // namespace

std::string SettingsRecordMatch::Digits() const {
  const auto first = window.begin() + (keyPosition - 1 + keyLength);
  return std::string(first, first + kRecordDigitCount);
}

std::optional<SettingsRecordMatch> FindSettingsRecord(int file, std::string_view key,
                                                      const std::function<void()>& betweenWindows) {
  const std::int64_t length = FileLength(file);
  if (length <= 0 || key.empty()) return std::nullopt;

  SettingsRecordMatch match;
  match.keyLength = static_cast<std::int64_t>(key.size());
  std::int64_t start = 1;
  for (;;) {
    if (start > 1 && betweenWindows) betweenWindows();
    const std::int64_t size = std::min(kSearchWindowSize, length - start + 1);
    const bool lastWindow = start + size - 1 >= length;
    match.window.resize(static_cast<std::size_t>(size));
    const std::size_t read = ReadFileAt(file, start - 1, std::span<std::uint8_t>(match.window));
    // A window that could not be read counts as not holding the key.
    if (read == match.window.size()) {
      if (auto index = SearchWindow(match.window, key)) {
        match.windowStart = start;
        match.keyPosition = static_cast<std::int64_t>(*index) + 1;
        return match;
      }
    }
    if (lastWindow) return std::nullopt;
    start += size - kSearchWindowOverlap;
  }
}

}  // namespace slidaroo
