#include "terminal/colour_query.h"

#include <string>
#include <vector>

namespace slidaroo {

namespace {

// The background 1;2;3 is unlikely to be anyone's colour, so a rendition that
// reports it back shows that 24-bit colour was taken as it was given.
constexpr std::string_view kQuestion =
    "\x1b[48;2;1;2;3m"        // SGR: a 24-bit background
    "\x1bP$qm\x1b\\"          // DECRQSS: report the rendition
    "\x1b[0m"                 // the rendition reset
    "\x1b]4;255;?\x1b\\"      // OSC 4: what is colour 255?
    "\x1b[c";                 // DA1, answered last

// The parameters of a reported rendition, split at ';' and ':'.
std::vector<std::string_view> Parameters(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find_first_of(";:", at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

bool IsDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

}  // namespace

const std::string_view kColourQuestion = kQuestion;

void ColourAnswers::Take(const TerminalAnswer& answer) {
  const std::string_view bytes = answer.bytes;
  if (answer.kind == AnswerKind::kDeviceAttributes) {
    fenced_ = true;
    return;
  }
  if (answer.kind != AnswerKind::kControlString) return;

  // "ESC ] 4 ; 255 ; rgb:..." then BEL or ST: the palette has colour 255.
  constexpr std::string_view kPaletteAnswer = "\x1b]4;255;";
  if (bytes.substr(0, kPaletteAnswer.size()) == kPaletteAnswer &&
      bytes.find("rgb:", kPaletteAnswer.size()) != std::string_view::npos) {
    palette_ = true;
    return;
  }

  // "ESC P 1 $ r <rendition> m ST": the rendition now in force.
  constexpr std::string_view kValid = "\x1bP1$r";
  if (bytes.substr(0, kValid.size()) != kValid) return;
  std::string_view rendition = bytes.substr(kValid.size());
  const std::size_t end = rendition.find('m');
  if (end == std::string_view::npos) return;
  rendition = rendition.substr(0, end);
  const auto p = Parameters(rendition);
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    if (p[i] != "48") continue;
    if (p[i + 1] == "5" && i + 2 < p.size() && IsDigits(p[i + 2])) palette_ = true;
    if (p[i + 1] != "2") continue;
    // 48;2;r;g;b, or 48:2:id:r:g:b with a colour-space id that may be empty.
    for (const std::size_t first : {i + 2, i + 3}) {
      if (first + 2 < p.size() && p[first] == "1" && p[first + 1] == "2" && p[first + 2] == "3" &&
          (first == i + 2 || p[i + 2].empty() || IsDigits(p[i + 2])))
        direct_ = true;
    }
  }
}

ColourDepth ColourAnswers::Depth(ColourDepth depth) const {
  if (depth == ColourDepth::Monochrome) return depth;
  if (direct_) return ColourDepth::TrueColour;
  if (palette_ && depth != ColourDepth::TrueColour) return ColourDepth::Palette256;
  return depth;
}

}  // namespace slidaroo
