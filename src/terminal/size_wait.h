// What a run that draws the whole screen says when the terminal is too small
// or cannot be drawn on: one line, in plain words, that fits 80 columns.
#pragma once

#include <string>

namespace slidaroo {

// The line shown while the run waits for a terminal of `rows` by `columns`
// that has `haveRows` by `haveColumns`: what is needed, what there is, and
// what to do. At most `width` columns (cut at a word), and never more than 80.
std::string TooSmallLine(int rows, int columns, int haveRows, int haveColumns, int width = 80);

// The refusal when standard output is a terminal whose TERM is "dumb".
std::string DumbTerminalLine();
// The refusal when standard input or output is not a terminal.
std::string NoTerminalLine();

}  // namespace slidaroo
