/*
 * Turns the text source of a screen into the bytes of a screen file. Run first only collects:
 * directives set the format, keys and fill or queue placements, and the two blocks are kept as
 * views into the source. Build then fills a colour and a monochrome image side by side, first with
 * the text and colours, then with the placements in source order. A problem is thrown as a Fault
 * and becomes an error text; its line number comes from faultLine_, which therefore has to be
 * right before anything throws.
 */
#include "import/screen_source.h"

#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <sstream>

#include "console/code_page_437.h"
#include "playback/screen_files.h"
#include "kit/near_glyphs.h"
#include "kit/screen_file.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

using slidaroo::ImageOffset;
using slidaroo::ScreenFormat;

// Columns from one character of the chart to the next: 16 of them take 16 * 2 - 1 = 31 columns, as
// no gap follows the last.
constexpr int kGlyphSpacing = 2;
constexpr int kSwatchWidth = 4;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kDefaultAttribute = 0x07;

// The attributes a key stands for. Without a mono value, the monochrome attribute is mapped from
// the colour one when the cell is written.
struct Key {
  std::uint8_t colour;
  std::optional<std::uint8_t> mono;
};

// Thrown by the helpers and caught in Run. The message holds no line number, since a helper sees a
// word or a line but not where it stands.
struct Fault {
  std::string message;
};

// The lines are views into the text, so they last only as long as it does. A newline at the very
// end begins no further line, but an empty line in between stays as an empty view, which keeps the
// line numbers right.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without this, end + 1 would wrap round to 0, nothing would be removed, and a last line
    // without a newline would repeat for ever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The words of a directive line, up to a word that begins a comment.
std::vector<std::string> Words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string w; in >> w && w[0] != '#';) words.push_back(w);
  return words;
}

// Exactly two digits in either letter case: "1F" gives 0x1F, while "7" and "0x1F" are refused. Two
// digits cannot exceed 0xFF, so the cast loses nothing.
std::uint8_t ParseHexByte(const std::string& word) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
  if (word.size() != 2 || ec != std::errc{} || end != word.data() + word.size())
    throw Fault{"\"" + Shown(word) + "\" is not an attribute of two hexadecimal digits"};
  return static_cast<std::uint8_t>(value);
}

// The limit itself is excluded: with a limit of 25, "24" passes, while "25", "-1", "3x" and a
// number too large for an int are faults.
int ParseNumber(const std::string& word, int limit, const char* what) {
  int value = -1;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc{} || end != word.data() + word.size() || value < 0 || value >= limit)
    throw Fault{std::string("\"") + Shown(word) + "\" is not a " + what + " of the window (0-" +
                std::to_string(limit - 1) + ")"};
  return value;
}

// "U+2014" for a character.
std::string CodePoint(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // Each round puts the digit of the lowest four bits in front, until nothing is left and there
  // are at least four digits: 0xE9 gives "U+00E9".
  for (; c != 0 || digits.size() < 4; c >>= 4) digits.insert(digits.begin(), kHex[c & 15]);
  return "U+" + digits;
}

// The code page 437 bytes of one line of text; every character must have a
// glyph, its own or a near one. A fault names the first that has none, and its
// column (1-based, one a character, as an editor counts them).
std::string LineToCodePage437(std::string_view line) {
  // The bytes of a multi-byte UTF-8 character are all 0x80 or higher, so testing single bytes
  // cannot hit a part of one. A tab is refused here too.
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw Fault{"a control character in the text (write its glyph instead)"};
  const PlacedText placed = PlaceText(line);
  if (placed.replaced == 0) return placed.bytes;
  const std::string column = " in column " + std::to_string(*placed.firstColumn + 1);
  if (!placed.firstCharacter)
    throw Fault{"a character without a code page 437 glyph, or broken UTF-8: the byte " +
                Shown(std::string(1, static_cast<char>(placed.brokenByte))) + column + " begins no UTF-8 character"};
  std::string character;
  slidaroo::AppendUtf8(character, *placed.firstCharacter);
  throw Fault{"a character without a code page 437 glyph, nor a near one: " + CodePoint(*placed.firstCharacter) +
              " \"" + Shown(character) + "\"" + column};
}

// Reads one source and builds one screen. Nothing resets the members between runs, so each source
// needs a new Composer.
class Composer {
 public:
  ComposeResult Run(std::string_view source) {
    // An editor's byte-order mark before the first line marks the file as
    // UTF-8; it is no part of the first directive.
    if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
    const std::vector<std::string_view> lines = SplitLines(source);
    try {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // Set before the line is read, so that a fault thrown by anything below names this line.
        faultLine_ = i + 1;
        const std::vector<std::string> words = Words(lines[i]);
        if (words.empty()) continue;
        if (words[0] == "text" || words[0] == "colours") {
          const std::size_t start = i + 1;
          // Only a line that is exactly "end" closes the block; with a blank before or after it,
          // it counts as one more row.
          std::size_t end = start;
          while (end < lines.size() && lines[end] != "end") ++end;
          if (end == lines.size()) throw Fault{"\"" + Shown(words[0]) + "\" has no \"end\" line"};
          std::vector<std::string_view> block(lines.begin() + static_cast<std::ptrdiff_t>(start),
                                              lines.begin() + static_cast<std::ptrdiff_t>(end));
          if ((words[0] == "text" ? textLine_ : coloursLine_) != 0)
            throw Fault{"a second \"" + Shown(words[0]) + "\" block"};
          // Line numbers of a block's rows start after its opening line.
          if (words[0] == "text") {
            text_ = block;
            textLine_ = start + 1;
          } else {
            colours_ = block;
            coloursLine_ = start + 1;
          }
          // The loop's own ++i then steps past the "end" line.
          i = end;
          continue;
        }
        Directive(words);
      }
      // No single line is being read any more; Build sets the line again where a fault belongs to
      // one.
      faultLine_ = 0;
      return Build();
    } catch (const Fault& fault) {
      return {{}, (faultLine_ != 0 ? "line " + std::to_string(faultLine_) + ": " : "") + fault.message};
    }
  }

 private:
  // Checks what the line alone can show and leaves the rest to Build, so directives may come in
  // any order. A repeated "format", "key" or "fill" replaces the earlier one, while placements add
  // up.
  void Directive(const std::vector<std::string>& w) {
    const std::string& name = w[0];
    auto need = [&](std::size_t low, std::size_t high) {
      if (w.size() < low || w.size() > high) throw Fault{"wrong number of words for \"" + Shown(name) + "\""};
    };
    if (name == "format") {
      need(2, 2);
      std::int64_t length = 0;
      const auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), length);
      const std::optional<ScreenFormat> f = ec == std::errc{} && end == w[1].data() + w[1].size()
                                                ? slidaroo::FindScreenFormat(length)
                                                : std::nullopt;
      if (!f) throw Fault{"\"" + Shown(w[1]) + "\" is not the length of a screen file format"};
      format_ = *f;
    } else if (name == "key") {
      need(3, 4);
      // This counts bytes: a character that takes several in UTF-8 is refused, as the colour map
      // is looked up byte by byte.
      if (w[1].size() != 1) throw Fault{"a key is one character"};
      keys_[w[1][0]] = {ParseHexByte(w[2]), w.size() == 4 ? std::optional(ParseHexByte(w[3])) : std::nullopt};
    } else if (name == "fill") {
      need(2, 2);
      if (w[1].size() != 1) throw Fault{"a key is one character"};
      fill_ = w[1][0];
    } else if (name == "glyphs" || name == "pairs") {
      need(3, name == "pairs" ? 4 : 3);
      if (w.size() == 4 && w[3] != "blink") throw Fault{"\"" + Shown(w[3]) + "\" is not \"blink\""};
      // Row and column stay text because their limits depend on the format, which a later line may
      // still change.
      placements_.push_back({name, w.size() == 4, w[1], w[2], faultLine_});
    } else {
      throw Fault{"unknown directive \"" + Shown(name) + "\""};
    }
  }

  ComposeResult Build() {
    const slidaroo::WindowRect& win = format_.window;
    const bool raw = format_.tag == slidaroo::kRawTag;
    Image colour{}, mono{};
    // Writes one cell, the character byte first and its attribute right after it, to both images,
    // so that they differ in attributes only.
    auto put = [&](int row, int column, std::optional<std::uint8_t> character, std::uint8_t attribute,
                   std::optional<std::uint8_t> monoAttribute) {
      const auto at = static_cast<std::size_t>(ImageOffset(win.topRow + row, win.leftColumn + column));
      if (character) colour[at] = mono[at] = *character;
      colour[at + 1] = attribute;
      mono[at + 1] = monoAttribute.value_or(slidaroo::MapMonoAttribute(attribute));
    };

    // Checked here and not at the "key" line because the format may come after the keys. It covers
    // every key defined, used or not.
    if (raw)
      for (const auto& [name, key] : keys_)
        if (key.mono)
          Fail(0, std::string("a raw screen has no monochrome half (the player maps its colours), so key \"") + Shown(std::string(1, name)) +
                      "\" takes no second attribute");
    if (text_.size() > static_cast<std::size_t>(win.rows))
      Fail(textLine_ + static_cast<std::size_t>(win.rows), "more text lines than the window has rows");
    if (colours_.size() > static_cast<std::size_t>(win.rows))
      Fail(coloursLine_ + static_cast<std::size_t>(win.rows), "more colour lines than the window has rows");
    for (int row = 0; row < win.rows; ++row) {
      std::string chars;
      if (static_cast<std::size_t>(row) < text_.size()) {
        // The fault of a text line comes without its place, so it is caught and thrown again with
        // the row's line.
        try {
          chars = LineToCodePage437(text_[static_cast<std::size_t>(row)]);
        } catch (const Fault& f) {
          Fail(textLine_ + static_cast<std::size_t>(row), f.message);
        }
        // chars holds one byte a character by now, so this compares columns and not the length of
        // the UTF-8.
        if (chars.size() > static_cast<std::size_t>(win.columns))
          Fail(textLine_ + static_cast<std::size_t>(row), "the line is wider than the window's " +
                                                              std::to_string(win.columns) + " columns");
      }
      const std::string_view map =
          static_cast<std::size_t>(row) < colours_.size() ? colours_[static_cast<std::size_t>(row)] : "";
      if (map.size() > static_cast<std::size_t>(win.columns))
        Fail(coloursLine_ + static_cast<std::size_t>(row), "the line is wider than the window's " +
                                                               std::to_string(win.columns) + " columns");
      for (int column = 0; column < win.columns; ++column) {
        const auto c = static_cast<std::size_t>(column);
        // A cell takes its own key, else the last key of its line, else the fill: with "BR",
        // column 0 is B and all columns after it are R. A blank in the map is a key as well, and
        // since no directive can define it, it ends in the fault below.
        const std::optional<char> keyName = c < map.size() ? std::optional(map[c])
                                            : map.empty()   ? fill_
                                                            : std::optional(map.back());
        Key key{kDefaultAttribute, std::nullopt};
        if (keyName) {
          const auto found = keys_.find(*keyName);
          // With an empty map line the missing key is the fill's, so no line of the colour map is
          // blamed.
          if (found == keys_.end())
            Fail(map.empty() ? 0 : coloursLine_ + static_cast<std::size_t>(row),
                 std::string("the colour key \"") + *keyName + "\" is not defined");
          key = found->second;
        }
        const std::uint8_t character = c < chars.size() ? static_cast<std::uint8_t>(chars[c]) : ' ';
        put(row, column, character, key.colour, key.mono);
      }
    }

    for (const Placement& p : placements_) {
      // ParseNumber and the check of the size throw without giving a line, so the directive's own
      // is put back first.
      faultLine_ = p.line;
      const int row = ParseNumber(p.row, win.rows, "row");
      const int column = ParseNumber(p.column, win.columns, "column");
      const bool glyphs = p.name == "glyphs";
      const int height = glyphs ? 16 : 8;
      // Either 31 or 64 columns: in a window 80 wide, "glyphs" fits up to column 49 and "pairs" up
      // to column 16.
      const int width = glyphs ? 16 * kGlyphSpacing - 1 : 16 * kSwatchWidth;
      if (row + height > win.rows || column + width > win.columns)
        throw Fault{"\"" + Shown(p.name) + "\" does not fit in the window there"};
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < 16; ++x) {
          if (glyphs) {
            const auto at = static_cast<std::size_t>(
                ImageOffset(win.topRow + row + y, win.leftColumn + column + x * kGlyphSpacing));
            // Only the character byte is written, which leaves the colours alone. The column
            // between two glyphs is not touched and keeps its text.
            colour[at] = mono[at] = static_cast<std::uint8_t>(y * 16 + x);
            continue;
          }
          // y is the background and x the foreground: y = 1 and x = 14 give 0x1E, or 0x9E with the
          // blink bit, labelled " 1E " or " 9E ".
          const auto attribute = static_cast<std::uint8_t>(y * 16 + x + (p.blink ? kBlinkBit : 0));
          static constexpr char kHex[] = "0123456789ABCDEF";
          const std::array<std::uint8_t, kSwatchWidth> swatch{' ', static_cast<std::uint8_t>(kHex[attribute >> 4]),
                                                              static_cast<std::uint8_t>(kHex[attribute & 15]), ' '};
          for (int k = 0; k < kSwatchWidth; ++k)
            put(row + y, column + x * kSwatchWidth + k, swatch[static_cast<std::size_t>(k)], attribute, std::nullopt);
        }
    }

    if (raw) return {std::vector<std::uint8_t>(colour.begin(), colour.end()), {}};
    return {MakeWindowFile(format_, colour, mono), {}};
  }

  [[noreturn]] void Fail(std::size_t line, const std::string& message) {
    faultLine_ = line;
    throw Fault{message};
  }

  struct Placement {
    std::string name;
    bool blink;
    std::string row, column;
    std::size_t line;
  };

  ScreenFormat format_ = slidaroo::kScreenFormats[0];
  std::map<char, Key> keys_;
  std::optional<char> fill_;
  // Views into the source given to Run, which has to outlive them.
  std::vector<std::string_view> text_, colours_;
  std::size_t textLine_ = 0, coloursLine_ = 0;  // the line of a block's first row; 0 before the block
  std::vector<Placement> placements_;
  std::size_t faultLine_ = 0;  // 1-based line of the fault; 0 for the whole source
};

}  // namespace

ComposeResult ComposeScreen(std::string_view source) { return Composer{}.Run(source); }

}  // namespace slidekit
