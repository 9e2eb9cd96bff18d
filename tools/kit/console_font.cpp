/*
 * Reads a PSF console font, gzipped or plain, and puts its glyphs in the order of code page 437.
 * The header of either PSF version is brought to one description, the font's Unicode table becomes
 * a map from character to glyph, and each of the 256 bytes is then looked up by its character.
 * Bytes whose character the font lacks are listed as missing; a font of another size or without a
 * table is refused.
 */
#include "kit/console_font.h"

#include <zlib.h>

#include <algorithm>
#include <map>

#include "console/code_page_437.h"
#include "kit/tool_files.h"

namespace slidekit {

namespace {

constexpr std::size_t kMaxFontBytes = 4 * 1024 * 1024;

// The caller makes sure that four bytes are there. The lowest byte comes first: 72 B5 4A 86 reads
// as 0x864AB572.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

std::vector<std::uint8_t> Gunzip(std::span<const std::uint8_t> packed) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw ToolError{"cannot start decompressing the font"};
  std::vector<std::uint8_t> out;
  std::uint8_t buffer[16384];
  stream.next_in = const_cast<Bytef*>(packed.data());  // zlib does not write through it
  stream.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  bool tooLarge = false;
  while (status == Z_OK) {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    // Checked after every buffer, so a small file that unpacks to a huge one is stopped at most 16
    // KiB past the limit.
    if (out.size() > kMaxFontBytes) {
      tooLarge = true;
      break;
    }
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // cut short
  }
  // Comes before the throws below, so that zlib's memory is released on failure too.
  inflateEnd(&stream);
  if (tooLarge) throw ToolError{"the font is too large (over 4 MiB when decompressed)"};
  if (status != Z_STREAM_END) throw ToolError{"the font file is not a whole gzip file"};
  return out;
}

// What the two header versions have in common; glyphsAt and tableAt are byte offsets from the
// start of the unpacked file.
struct Psf {
  std::size_t glyphCount = 0, bytesPerGlyph = 0, height = 0, width = 0, glyphsAt = 0, tableAt = 0;
  bool utf8Table = false, hasTable = false;
};

Psf ReadHeader(std::span<const std::uint8_t> f) {
  Psf p;
  if (f.size() >= 4 && f[0] == 0x36 && f[1] == 0x04) {
    p.glyphCount = (f[2] & 0x01) ? 512 : 256;
    p.hasTable = (f[2] & 0x06) != 0;
    // Version 1 glyphs are always 8 pixels wide, one byte a row, so the height is also the size in
    // bytes.
    p.bytesPerGlyph = p.height = f[3];
    p.width = 8;
    p.glyphsAt = 4;
  } else if (f.size() >= 32 && Le32(f, 0) == 0x864AB572) {
    p.glyphsAt = Le32(f, 8);
    p.hasTable = (Le32(f, 12) & 1) != 0;
    p.utf8Table = true;
    p.glyphCount = Le32(f, 16);
    p.bytesPerGlyph = Le32(f, 20);
    p.height = Le32(f, 24);
    p.width = Le32(f, 28);
  } else {
    throw ToolError{"the font is not a PSF console font"};
  }
  if (p.width != kGlyphWidth || p.height != kGlyphHeight || p.bytesPerGlyph != kGlyphHeight)
    throw ToolError{"the font's glyphs are " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                    ", not 8 x 16"};
  if (!p.hasTable) throw ToolError{"the font has no Unicode table"};
  // The order matters: glyphsAt has to lie within the file before it is subtracted, or the
  // unsigned difference would wrap. With the count bounded and 16 bytes a glyph, the product
  // cannot overflow.
  if (p.glyphCount > 65536 || p.glyphsAt > f.size() || p.glyphCount * p.bytesPerGlyph > f.size() - p.glyphsAt)
    throw ToolError{"the font file is cut short"};
  p.tableAt = p.glyphsAt + p.glyphCount * p.bytesPerGlyph;
  return p;
}

// Unicode character -> glyph index, from the single characters of the table
// (sequences of combining characters are passed over).
std::map<char32_t, std::size_t> ReadTable(std::span<const std::uint8_t> f, const Psf& p) {
  std::map<char32_t, std::size_t> table;
  std::size_t at = p.tableAt;
  for (std::size_t glyph = 0; glyph < p.glyphCount && at < f.size(); ++glyph) {
    bool inSequence = false;
    if (!p.utf8Table) {
      for (; at + 1 < f.size(); at += 2) {
        const char32_t u = f[at] | char32_t{f[at + 1]} << 8;
        // The break skips the loop's own step, so the end mark is passed here and the next glyph
        // starts on its own entry.
        if (u == 0xFFFF) { at += 2; break; }
        if (u == 0xFFFE) inSequence = true;
        else if (!inSequence) table.emplace(u, glyph);
      }
      continue;
    }
    while (at < f.size()) {
      const std::uint8_t lead = f[at];
      if (lead == 0xFF) { ++at; break; }
      if (lead == 0xFE) { inSequence = true; ++at; continue; }
      const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
      // The shift leaves the lead byte's payload bits: for E2 94 80 the length is 3, the mask 0x0F
      // and the result U+2500.
      char32_t u = length == 1 ? lead : lead & (0x7F >> length);
      for (int k = 1; k < length && at + static_cast<std::size_t>(k) < f.size(); ++k)
        u = (u << 6) | (f[at + static_cast<std::size_t>(k)] & 0x3F);
      at += static_cast<std::size_t>(length);
      if (!inSequence) table.emplace(u, glyph);
    }
  }
  return table;
}

}  // namespace

CodePageFont ReadConsoleFont(std::span<const std::uint8_t> file) {
  std::vector<std::uint8_t> unpacked;
  if (file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B) {
    unpacked = Gunzip(file);
    // From here on the span points into unpacked, which is why that is declared outside the block.
    file = unpacked;
  }
  const Psf psf = ReadHeader(file);
  const std::map<char32_t, std::size_t> table = ReadTable(file, psf);
  CodePageFont font;
  for (int b = 0; b < 256; ++b) {
    const auto found = table.find(slidaroo::kCodePage437[static_cast<std::size_t>(b)]);
    if (found == table.end()) {
      font.missing.push_back(static_cast<std::uint8_t>(b));
      continue;
    }
    // In a version 1 font, glyph 65 starts at 4 + 65 * 16 = 1044. ReadHeader has checked that all
    // glyphs lie within the file.
    const auto from = file.begin() + static_cast<std::ptrdiff_t>(psf.glyphsAt + found->second * psf.bytesPerGlyph);
    std::copy(from, from + kGlyphHeight, font.glyphs[static_cast<std::size_t>(b)].begin());
  }
  return font;
}

std::string DefaultFontPath() { return SLIDEKIT_DEFAULT_FONT; }

}  // namespace slidekit
