#include "kit/screen_file.h"

#include <algorithm>

#include "playback/screen_files.h"

namespace slidekit {

using slidaroo::ImageOffset;
using slidaroo::ScreenFormat;

std::int64_t WindowHalfBytes(const ScreenFormat& format) {
  return std::int64_t{format.window.rows} * format.window.columns * 2 + 4;
}

std::optional<ScreenFormat> LayScreenFile(std::span<const std::uint8_t> file, Half half, Image& image) {
  const std::optional<ScreenFormat> format = slidaroo::FindScreenFormat(static_cast<std::int64_t>(file.size()));
  if (!format) return format;
  if (format->tag == slidaroo::kRawTag) {
    std::copy(file.begin(), file.end(), image.begin());
    if (half == Half::Mono) image = MapMonoImage(image);
    return format;
  }
  std::size_t position = (half == Half::Mono ? file.size() / 2 : 0) + 2;
  const slidaroo::WindowRect& w = format->window;
  for (int row = w.topRow; row < w.topRow + w.rows; ++row)
    for (int column = w.leftColumn; column < w.leftColumn + w.columns; ++column, position += 2) {
      image[static_cast<std::size_t>(ImageOffset(row, column))] = file[position];
      image[static_cast<std::size_t>(ImageOffset(row, column)) + 1] = file[position + 1];
    }
  return format;
}

std::vector<std::uint8_t> MakeWindowFile(const ScreenFormat& format, const Image& colour, const Image& mono) {
  const std::int64_t halfBytes = WindowHalfBytes(format);
  std::vector<std::uint8_t> file(static_cast<std::size_t>(format.length), 0);
  const slidaroo::WindowRect& w = format.window;
  for (int h = 0; h < 2; ++h) {
    const Image& source = h == 0 ? colour : mono;
    auto out = file.begin() + static_cast<std::ptrdiff_t>(h * halfBytes + 2);
    for (int row = w.topRow; row < w.topRow + w.rows; ++row) {
      const auto from = source.begin() + ImageOffset(row, w.leftColumn);
      out = std::copy(from, from + w.columns * 2, out);
    }
  }
  return file;
}

Image MapMonoImage(const Image& image) {
  Image mono = image;
  for (std::size_t i = 1; i < mono.size(); i += 2) mono[i] = slidaroo::MapMonoAttribute(mono[i]);
  return mono;
}

std::optional<ScreenFormat> WindowFormatOfLength(std::int64_t length) {
  const std::optional<ScreenFormat> format = slidaroo::FindScreenFormat(length);
  if (format && format->tag == slidaroo::kRawTag) return std::nullopt;
  return format;
}

std::string DescribeWindow(const slidaroo::WindowRect& w) {
  return "rows " + std::to_string(w.topRow) + "-" + std::to_string(w.topRow + w.rows - 1) + ", columns " +
         std::to_string(w.leftColumn) + "-" + std::to_string(w.leftColumn + w.columns - 1) + " (" +
         std::to_string(w.rows) + " x " + std::to_string(w.columns) + ")";
}

}  // namespace slidekit
