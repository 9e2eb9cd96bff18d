// The renderer's colour depths and terminal features that its tests run
// through: every depth, with repeat and erase-in-colour on and off.
#pragma once

#include "console/cell_look.h"
#include "terminal/screen_renderer.h"

namespace slidaroo {

struct RendererCase {
  ColourDepth depth;
  RendererFeatures features;
};

inline constexpr RendererCase kRendererCases[] = {
    {ColourDepth::Monochrome, {}},
    {ColourDepth::Ansi16, {}},
    {ColourDepth::Palette256, {true, true}},
    {ColourDepth::TrueColour, {true, false}},
};

}  // namespace slidaroo
