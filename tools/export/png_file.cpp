/*
 * Turns a Picture into the bytes of a PNG and back, all in memory, with libpng doing the coding.
 * Encoding hands libpng one pointer per row into the picture's own pixels and gathers the output
 * in a vector; decoding reads through a cursor over the input and writes rows straight into the
 * resized pixels. A libpng error jumps to the setjmp in WritePng or ReadPng, which returns false,
 * and the public functions turn that into a ToolError.
 */
#include "export/png_file.h"

#include <png.h>

#include <cstring>

#include "kit/tool_files.h"

namespace slidekit {

namespace {

// libpng hands over its output in successive pieces, so each one goes at the end of the vector.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng would use its own, which takes the io pointer for a FILE.
void NoFlush(png_structp) {}

struct Source {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at;
};

void TakeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // The cursor never passes the size, so the subtraction cannot wrap: with 10 bytes and the cursor
  // at 8, a request for 4 fails since 4 > 2. png_error does not return.
  if (length > source->bytes->size() - source->at) png_error(png, "the file is cut short");
  std::memcpy(data, source->bytes->data() + source->at, length);
  source->at += length;
}

// libpng reports errors by longjmp; nothing with a destructor lives in the
// frames it jumps over (the rows are built by the caller).
bool WritePng(const Picture& picture, const std::vector<png_bytep>& rows, std::vector<std::uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool ReadPng(Source* source, Picture* picture) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, source, TakeBytes);
  png_read_info(png, info);
  // Rgb holds three bytes a pixel, so rows of another format would not fit the buffer. The size
  // limit keeps the casts to int in range.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8 ||
      png_get_image_width(png, info) > 100000 || png_get_image_height(png, info) > 100000)
    png_error(png, "not 8-bit RGB");
  picture->width = static_cast<int>(png_get_image_width(png, info));
  picture->height = static_cast<int>(png_get_image_height(png, info));
  // Must come before the first row is read, as libpng writes through pointers into this buffer.
  picture->pixels.resize(static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height));
  for (int y = 0; y < picture->height; ++y)
    png_read_row(png, reinterpret_cast<png_bytep>(&picture->At(0, y)), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

static_assert(sizeof(slidaroo::Rgb) == 3, "pixels are handed to libpng as RGB byte triples");

}  // namespace

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
  std::vector<png_bytep> rows;
  for (int y = 0; y < picture.height; ++y)
    rows.push_back(reinterpret_cast<png_bytep>(const_cast<slidaroo::Rgb*>(&picture.At(0, y))));
  std::vector<std::uint8_t> out;
  if (!WritePng(picture, rows, &out)) throw ToolError{"libpng could not encode the picture"};
  return out;
}

Picture DecodePng(const std::vector<std::uint8_t>& file) {
  Source source{&file, 0};
  Picture picture;
  if (!ReadPng(&source, &picture)) throw ToolError{"not an 8-bit RGB PNG file"};
  return picture;
}

}  // namespace slidekit
