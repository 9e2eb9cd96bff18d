// The terminal's answer to a cursor-position query (DSR 6, "ESC [ 6 n"):
// "ESC [ row ; column R", found among whatever else was typed meanwhile.
#pragma once

#include <optional>
#include <string>

namespace slidaroo {

inline constexpr char kCursorPositionQuery[] = "\x1b[6n";
// How long a stream run waits for the answer before it takes column 1.
inline constexpr double kCursorReportSeconds = 0.1;

struct ReportedPosition {
  int row = 1;
  int column = 1;
  bool operator==(const ReportedPosition&) const = default;
};

// Takes the first complete report out of `input`, leaving every other byte
// (keys typed before or after it) in place and in order.
std::optional<ReportedPosition> TakeCursorReport(std::string& input);

}  // namespace slidaroo
