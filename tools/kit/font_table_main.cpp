// Writes the VGA font of a console font file as C++ source: the glyph table
// that the window back end is built with, so that the program needs no font
// file when it runs. Used by the build only:
//   font_table FONT_FILE OUTPUT.cpp
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/console_font.h"
#include "kit/tool_files.h"

namespace {

std::string TableSource(const slidekit::CodePageFont& font, const std::string& fontPath) {
  std::string out;
  out += "// Made by the build from " + fontPath + "; not kept in the sources.\n";
  out += "#include \"window/vga_font.h\"\n\nnamespace slidaroo {\n\nconst FontGlyphs kVgaFont = {{\n";
  char hex[8];
  for (int glyph = 0; glyph < 256; ++glyph) {
    out += "    {{";
    for (int row = 0; row < slidekit::kGlyphHeight; ++row) {
      std::snprintf(hex, sizeof hex, "0x%02X", font.glyphs[static_cast<std::size_t>(glyph)][static_cast<std::size_t>(row)]);
      out += hex;
      if (row + 1 < slidekit::kGlyphHeight) out += ", ";
    }
    std::snprintf(hex, sizeof hex, "%d", glyph);
    out += std::string("}},  // ") + hex + "\n";
  }
  out += "}};\n\n}  // namespace slidaroo\n";
  return out;
}

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw slidekit::ToolError{"cannot open " + path};
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Written beside the target and renamed over it, so that an interrupted build
// never leaves half a table.
void WriteWhole(const std::string& path, const std::string& text) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw slidekit::ToolError{"cannot write " + partial};
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) throw slidekit::ToolError{"cannot rename " + partial + ": " + error.message()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: font_table FONT_FILE OUTPUT.cpp\n");
    return 2;
  }
  try {
    const std::string fontPath = argv[1];
    const slidekit::CodePageFont font = slidekit::ReadConsoleFont(ReadWhole(fontPath));
    // Every byte must have its glyph: the window shows all 256.
    if (!font.missing.empty()) {
      std::fprintf(stderr, "font_table: %s lacks the glyph of byte %d (and %zu more)\n", fontPath.c_str(),
                   font.missing.front(), font.missing.size() - 1);
      return 1;
    }
    WriteWhole(argv[2], TableSource(font, fontPath));
  } catch (const slidekit::ToolError& error) {
    std::fprintf(stderr, "font_table: %s\n", error.message.c_str());
    return 1;
  }
  return 0;
}
