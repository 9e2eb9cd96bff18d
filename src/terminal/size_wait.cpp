/*
 * Builds the messages as strings and writes nothing itself; the too-small message falls back from
 * a full wording to a terser one, then to a cut.
 */
#include "terminal/size_wait.h"

#include <algorithm>

namespace slidaroo {

namespace {

constexpr std::size_t kMostColumns = 80;

std::string Number(int n) { return std::to_string(n); }

// The longest start of `line` that fits `width` columns and ends at a word.
std::string FitTo(const std::string& line, std::size_t width) {
  if (line.size() <= width) return line;
  // The search starts at index `width`, not one before it, so a word ending exactly at the limit
  // is kept.
  std::size_t cut = line.rfind(' ', width);
  if (cut == std::string::npos || cut == 0) cut = width;
  std::string fitted = line.substr(0, cut);
  while (!fitted.empty() && (fitted.back() == ' ' || fitted.back() == ',' || fitted.back() == ':')) fitted.pop_back();
  return fitted;
}

}  // namespace

std::string TooSmallLine(int rows, int columns, int haveRows, int haveColumns, int width) {
  const std::string action = "enlarge the window or press Esc.";
  std::string line = "Needs " + Number(columns) + " columns and " + Number(rows) + " rows, has " + Number(haveColumns) +
                     " and " + Number(haveRows) + ": " + action;
  // Raised to 1 before the cast, since a negative width would become a huge size_t and let 80 win.
  const auto most = std::min(kMostColumns, static_cast<std::size_t>(std::max(width, 1)));
  // Needing 80x25 and having 80x24 makes 77 characters; at width 60 the 56-character form replaces
  // it.
  if (line.size() > most) {
    line = "Needs " + Number(columns) + "x" + Number(rows) + ", has " + Number(haveColumns) + "x" + Number(haveRows) +
           ": " + action;
  }
  return FitTo(line, most);
}

std::string DumbTerminalLine() {
  return "TERM=dumb says this terminal cannot move its cursor: set TERM to its real type.";
}

std::string NoTerminalLine() { return "Slidaroo needs a terminal on standard input and output."; }

}  // namespace slidaroo
