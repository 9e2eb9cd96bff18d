/*
 * Finds a cursor-position report inside typed input and cuts it out, keeping no state between
 * calls.
 */
#include "terminal/cursor_position_report.h"

namespace slidaroo {

namespace {

// Reads decimal digits at `at`; nothing when there are none or too many.
std::optional<int> Digits(const std::string& s, std::size_t& at) {
  const std::size_t begin = at;
  // Stopping after six digits keeps the value within 999999; a seventh stays at `at`, where the
  // caller's check for a separator refuses it.
  int value = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - begin < 6) value = value * 10 + (s[at++] - '0');
  if (at == begin) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ReportedPosition> TakeCursorReport(std::string& input) {
  for (std::size_t start = input.find("\x1b["); start != std::string::npos; start = input.find("\x1b[", start + 1)) {
    std::size_t at = start + 2;
    const auto row = Digits(input, at);
    if (!row || at >= input.size() || input[at] != ';') continue;
    ++at;
    const auto column = Digits(input, at);
    if (!column || at >= input.size() || input[at] != 'R') continue;
    input.erase(start, at + 1 - start);
    return ReportedPosition{*row, *column};
  }
  // An unfinished report is left in the input, so a call after more bytes arrive can still find
  // it.
  return std::nullopt;
}

}  // namespace slidaroo
