// Screen files: how one is named, tested, recognised by its length and read
// into the screen image for a colour or a monochrome display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace slidaroo {

enum class LoadOutcome {
  Skipped,       // the file does not open: nothing written, nothing changed
  Unrecognised,  // its length is no format's: the message is written
  Loaded,        // the image holds the file's cells
};

// Loads the screen file of this base name (".scp" appended unless the name has
// an extension) into Playback.ScreenImage, from the monochrome half or with
// mapped attributes when Playback.MonoDisplay is -1. Puts the error trap in
// force and clears ErrorFlag first; ErrorFlag is -1 afterwards when the file
// was skipped, was not read in full, or has an unknown length.
LoadOutcome LoadScreenFile(std::string_view baseName);

// The 1-based position of the full stop that starts the name's extension, or
// 0. The full stops of up to five "..\" or ".\" path steps do not count.
std::int16_t FindExtensionDot(std::string_view name);

// The name a load opens for a base name.
std::string ScreenFileName(std::string_view baseName);

// The attribute shown on a monochrome display in place of a colour one.
std::uint8_t MapMonoAttribute(std::uint8_t attribute);

}  // namespace slidaroo
