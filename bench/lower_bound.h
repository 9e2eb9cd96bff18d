// The fewest bytes that take an xterm-256color terminal from one screen to the
// next, found by a search over what that terminfo entry offers: the UTF-8
// bytes of the cells that look different, the shortest cursor moves (CUP, CHA,
// CUF, VPA, CR, LF), the shortest colour changes (SGR 38;5 / 48;5, only the
// parts that change), repeats (REP) and erases (ECH, EL, ED with the
// background colour, as the entry has bce). Cells are drawn left to right,
// rows top down; a blank's foreground does not count, since nothing shows it.
// The colours at the start are free, so the figure can only be low.
#pragma once

#include <cstddef>

#include "frame_file.h"

namespace slidaroo::bench {

// `before` is null when what the terminal shows is not known.
std::size_t LeastUpdateBytes(const Frame* before, const Frame& after);

}  // namespace slidaroo::bench
