/*
 * Moves cells between the bytes of a screen file and a whole screen image. The file's length alone
 * picks the format. LayScreenFile copies from file to image and MakeWindowFile from image to file;
 * both let ForEachWindowCell walk the rectangle and WindowCellsStart find where a half begins, so
 * the two must keep the same cell layout.
 */
#include "kit/screen_file.h"

#include <algorithm>

#include "playback/screen_files.h"

namespace slidekit {

using slidaroo::ScreenFormat;

std::optional<ScreenFormat> LayScreenFile(std::span<const std::uint8_t> file, Half half, Image& image) {
  const std::optional<ScreenFormat> format = slidaroo::FindScreenFormat(static_cast<std::int64_t>(file.size()));
  if (!format) return format;
  if (format->tag == slidaroo::kRawTag) {
    // The copy has no bound of its own: it relies on a file of the raw format's length fitting the
    // image.
    std::copy(file.begin(), file.end(), image.begin());
    // A raw file has no monochrome half, so its attributes are mapped after the copy; a window
    // file brings its own half and skips this.
    if (half == Half::Mono) slidaroo::MapMonoAttributes(image);
    return format;
  }
  const auto start = static_cast<std::size_t>(slidaroo::WindowCellsStart(format->length, half == Half::Mono));
  slidaroo::ForEachWindowCell(format->window, [&](std::size_t index, int offset) {
    // `index` counts cells in the file while `offset` counts bytes in the image: cell 3 is read
    // from start + 6 and start + 7.
    image[static_cast<std::size_t>(offset)] = file[start + index * 2];
    image[static_cast<std::size_t>(offset) + 1] = file[start + index * 2 + 1];
  });
  return format;
}

std::vector<std::uint8_t> MakeWindowFile(const ScreenFormat& format, const Image& colour, const Image& mono) {
  std::vector<std::uint8_t> file(static_cast<std::size_t>(format.length), 0);
  for (const Half half : {Half::Colour, Half::Mono}) {
    const Image& source = half == Half::Colour ? colour : mono;
    const auto start = static_cast<std::size_t>(slidaroo::WindowCellsStart(format.length, half == Half::Mono));
    slidaroo::ForEachWindowCell(format.window, [&](std::size_t index, int offset) {
      file[start + index * 2] = source[static_cast<std::size_t>(offset)];
      file[start + index * 2 + 1] = source[static_cast<std::size_t>(offset) + 1];
    });
  }
  return file;
}

Image MapMonoImage(const Image& image) {
  Image mono = image;
  slidaroo::MapMonoAttributes(mono);
  return mono;
}

std::optional<ScreenFormat> WindowFormatOfLength(std::int64_t length) {
  const std::optional<ScreenFormat> format = slidaroo::FindScreenFormat(length);
  if (format && format->tag == slidaroo::kRawTag) return std::nullopt;
  return format;
}

std::string DescribeWindow(const slidaroo::WindowRect& w) {
  // The last row is inclusive: 10 rows from row 11 end at 11 + 10 - 1 = 20.
  return "rows " + std::to_string(w.topRow) + "-" + std::to_string(w.topRow + w.rows - 1) + ", columns " +
         std::to_string(w.leftColumn) + "-" + std::to_string(w.leftColumn + w.columns - 1) + " (" +
         std::to_string(w.rows) + " x " + std::to_string(w.columns) + ")";
}

}  // namespace slidekit
