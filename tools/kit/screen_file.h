// Screen files as bytes: what a file's length makes of it, how its cells lie
// over a screen image, and how a window file is cut from a whole screen. The
// formats, the layout of a window file and the monochrome mapping are the
// player's own (playback/screen_files.h, playback/screen_image.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "playback/screen_image.h"

namespace slidekit {

using Image = std::array<std::uint8_t, slidaroo::kImageBytes>;

enum class Half { Colour, Mono };

// Lays the cells of a screen file over `image` as the player does: a raw file
// rewrites every cell (its attributes mapped for a monochrome display), a
// window file only its rectangle, from the chosen half. Nothing when the
// length is no format's.
std::optional<slidaroo::ScreenFormat> LayScreenFile(std::span<const std::uint8_t> file, Half half,
                                                    Image& image);

// A window file of `format` holding the rectangle of `colour` in its first
// half and of `mono` in its second; the unread fields are zero.
// Pre: format is a window format (not the raw one).
std::vector<std::uint8_t> MakeWindowFile(const slidaroo::ScreenFormat& format, const Image& colour,
                                         const Image& mono);

// `image` with every attribute replaced by the player's monochrome mapping.
Image MapMonoImage(const Image& image);

// The window formats by file length (the tag "L" names two of them).
std::optional<slidaroo::ScreenFormat> WindowFormatOfLength(std::int64_t length);

// "rows 11-20, columns 20-79 (10 x 60)"
std::string DescribeWindow(const slidaroo::WindowRect& window);

}  // namespace slidekit
