// The select-graphic-rendition (SGR) sequences that take a terminal from one
// cell look to the next: the exact PC colours by 24-bit colour, the nearest of
// the 256-colour palette, the 16 ANSI colours, or monochrome video effects.
#pragma once

#include <optional>
#include <string>

#include "console/cell_look.h"

namespace slidaroo {

// The SGR sequence that takes the terminal from `from` (nullopt: not known) to
// `to`; empty when nothing changes. Colours are left out on a monochrome depth.
std::string PenChange(const std::optional<Pen>& from, const Pen& to, ColourDepth depth);
// The same sequence added to the end of `out`, without a string of its own.
void AppendPenChange(std::string& out, const std::optional<Pen>& from, const Pen& to, ColourDepth depth);

}  // namespace slidaroo
