#include "export/export_html.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "console/code_page_437.h"
#include "console/pc_keys.h"
#include "console/tick_clock.h"
#include "playback/demo.h"
#include "export/page_player.h"
#include "export/screen_picture.h"

namespace slidekit {

namespace {

std::string Base64(const std::uint8_t* data, std::size_t size) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    const unsigned n = static_cast<unsigned>(data[i]) << 16 | (i + 1 < size ? static_cast<unsigned>(data[i + 1]) << 8 : 0u) |
                       (i + 2 < size ? static_cast<unsigned>(data[i + 2]) : 0u);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < size ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < size ? kDigits[n & 63] : '=';
  }
  return out;
}

template <typename Bytes>
std::string Base64(const Bytes& bytes) {
  return Base64(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A JSON string that is also safe inside a script element: everything but
// plain printable ASCII other than the quote, the backslash, "<", ">" and "&"
// is written as an escape.
std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7F && ch != '"' && ch != '\\' && ch != '<' && ch != '>' && ch != '&') {
      out += ch;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    }
  }
  return out + "\"";
}

std::uint8_t PaletteIndexOf(slidaroo::Rgb colour) {
  for (std::size_t i = 0; i < slidaroo::kPcPalette.size(); ++i)
    if (slidaroo::kPcPalette[i] == colour) return static_cast<std::uint8_t>(i);
  return 0;
}

// Per attribute byte, three bytes: the palette index of the foreground and of
// the background, and flags (1: the cell's glyph shows, 2: underlined), as the
// pictures paint cells in that blink phase.
std::string LooksTable(bool mono, bool blinkVisible) {
  constexpr std::uint8_t kProbe = 'A';
  std::vector<std::uint8_t> table;
  for (int a = 0; a < 256; ++a) {
    const CellPaint paint = PaintOf(kProbe, static_cast<std::uint8_t>(a), mono, blinkVisible);
    table.push_back(PaletteIndexOf(paint.foreground));
    table.push_back(PaletteIndexOf(paint.background));
    table.push_back(static_cast<std::uint8_t>((paint.glyph == kProbe ? 1 : 0) | (paint.underline ? 2 : 0)));
  }
  return Base64(table);
}


// The keys of the page as the browser names them, with the PC key each one
// is for the program; null for a modifier pressed alone, which is no key.
// A key of one printable ASCII character is that character; any other key
// is the ordinary key, the one with no PC form of its own.
std::vector<std::pair<std::string, std::optional<slidaroo::PcKey>>> PageKeys() {
  using slidaroo::ExtendedKey;
  std::vector<std::pair<std::string, std::optional<slidaroo::PcKey>>> keys = {
      {"Escape", slidaroo::CharacterKey('\x1B')},
      {"Enter", slidaroo::CharacterKey('\r')},
      {"Tab", slidaroo::CharacterKey('\t')},
      {"Backspace", slidaroo::CharacterKey('\b')},
      {"Home", ExtendedKey(slidaroo::kScanHome)},
      {"End", ExtendedKey(slidaroo::kScanEnd)},
      {"PageUp", ExtendedKey(slidaroo::kScanPgUp)},
      {"PageDown", ExtendedKey(slidaroo::kScanPgDn)},
      {"ArrowUp", ExtendedKey(slidaroo::kScanUp)},
      {"ArrowDown", ExtendedKey(slidaroo::kScanDown)},
      {"ArrowLeft", ExtendedKey(slidaroo::kScanLeft)},
      {"ArrowRight", ExtendedKey(slidaroo::kScanRight)},
      {"Insert", ExtendedKey(slidaroo::kScanIns)},
      {"Delete", ExtendedKey(slidaroo::kScanDel)},
  };
  for (int n = 1; n <= 12; ++n) keys.emplace_back("F" + std::to_string(n), slidaroo::FunctionKey(n));
  for (const char* modifier :
       {"Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock", "NumLock", "ScrollLock", "Fn"})
    keys.emplace_back(modifier, std::nullopt);
  return keys;
}

// The PC keys the states are explored with: those the program's screens act
// on, from its own table, and the ordinary key, which stands for every other
// key the page can give (none of them has an action of its own).
std::vector<std::string> ExploredKeyCodes() {
  std::vector<std::string> codes = slidaroo::ScreenActionKeys();
  codes.push_back(slidaroo::kOrdinaryKey.Text());
  return codes;
}

using Video = std::array<std::uint8_t, 4000>;

// The pictures, each once, in the order first needed; each is written as the
// bytes where it differs from the picture before it that it differs least
// from (or from zeros), in runs.
class Pictures {
 public:
  std::size_t Add(const Video& video) {
    const auto [at, added] = index_.emplace(video, videos_.size());
    if (added) videos_.push_back(video);
    return at->second;
  }

  // Written picture by picture.
  void Json(const HtmlWriter& write) const {
    write("[");
    for (std::size_t i = 0; i < videos_.size(); ++i) {
      const Video& video = videos_[i];
      const Video zeros{};
      std::optional<std::size_t> base;
      std::size_t least = Differing(zeros, video);
      for (std::size_t j = 0; j < i; ++j)
        if (const std::size_t n = Differing(videos_[j], video); n < least) {
          least = n;
          base = j;
        }
      const Video& from = base ? videos_[*base] : zeros;
      std::string runs;
      for (std::size_t at = 0; at < video.size();) {
        if (video[at] == from[at]) {
          ++at;
          continue;
        }
        // A run goes on over short stretches of equal bytes: a run of its
        // own costs more than writing them.
        std::size_t end = at + 1, same = 0;
        for (std::size_t k = at + 1; k < video.size() && same < kJoin; ++k) {
          if (video[k] == from[k]) ++same;
          else {
            same = 0;
            end = k + 1;
          }
        }
        runs += (runs.empty() ? "[" : ",[") + std::to_string(at) + ",\"" + Base64(video.data() + at, end - at) + "\"]";
        at = end;
      }
      write((i ? ",\n" : "") + std::string("{\"base\":") + (base ? std::to_string(*base) : "null") + ",\"runs\":[" +
            runs + "]}");
    }
    write("]");
  }

 private:
  static constexpr std::size_t kJoin = 16;
  static std::size_t Differing(const Video& a, const Video& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
  std::map<Video, std::size_t> index_;
  std::vector<Video> videos_;
};

std::string TargetJson(std::optional<std::size_t> to) {
  return to && *to != kStays ? std::to_string(*to) : "null";
}

// The states as the page takes them: the picture, the names it gives the
// frame and the mode, where each key leads (where the ordinary key leads, as
// "other", and the keys that lead elsewhere), and when and where it moves on
// by itself (a table of ticks by the clock's place, shared between states,
// and the state it moves on to, or one for each place).
// Written state by state as the exploration hands them on; of each, only what
// the stills need is kept.
class StatesJson {
 public:
  StatesJson(Pictures& pictures, const HtmlWriter& write) : pictures_(pictures), write_(write) {}

  void Start(std::size_t start, std::int64_t startTick) {
    start_ = start;
    startTick_ = startTick;
  }

  void State(std::size_t s, const ShowState& state) {
    std::optional<std::size_t> other;
    for (const auto& [code, to] : state.keys)
      if (code == slidaroo::kOrdinaryKey.Text()) other = to;
    std::string keys;
    for (const auto& [code, to] : state.keys)
      if (to != other) keys += (keys.empty() ? "" : ",") + JsonText(code) + ":" + TargetJson(to);
    Kept kept;
    kept.picture = static_cast<std::uint32_t>(pictures_.Add(state.video));
    if (state.mode == "end") kept.still = StillNumber("end");
    if (state.mode == "screen") {
      std::string fragment = state.frame.substr(0, state.frame.rfind('.'));
      for (char& ch : fragment) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      kept.still = StillNumber(fragment);
    }
    std::string json = "{\"picture\":" + std::to_string(kept.picture) + ",\"frame\":" + JsonText(state.frame) +
                       ",\"mode\":" + JsonText(state.mode) + ",\"keys\":{" + keys + "},\"other\":" + TargetJson(other);
    if (state.leaving.empty()) {
      json += ",\"after\":null";
    } else {
      // One state to move on to at every place, or one for each place.
      std::vector<std::optional<std::int64_t>> ticks;
      std::set<std::size_t> targets;
      std::string after;
      for (const std::optional<ShowState::Leaving>& leaving : state.leaving) {
        ticks.push_back(leaving ? std::optional(leaving->ticks) : std::nullopt);
        if (leaving) targets.insert(leaving->to);
        after += (after.empty() ? "" : ",") + (leaving ? std::to_string(leaving->to) : std::string("null"));
      }
      json += ",\"after\":" + (targets.size() == 1 ? std::to_string(*targets.begin()) : "[" + after + "]");
      const auto [at, added] = tables_.emplace(ticks, tables_.size());
      if (added) {
        std::string table;
        for (const std::optional<std::int64_t>& t : ticks)
          table += (table.empty() ? "" : ",") + (t ? std::to_string(*t) : std::string("null"));
        tablesJson_ += (tablesJson_.empty() ? "[" : ",\n[") + table + "]";
        byNumber_.push_back(&at->first);
      }
      json += ",\"up\":" + std::to_string(at->second);
      kept.up = static_cast<std::int32_t>(at->second);
      if (targets.size() == 1) {
        kept.after = static_cast<std::uint32_t>(*targets.begin());
      } else {
        kept.after = static_cast<std::uint32_t>(afterByPlace_.size());
        std::vector<std::size_t> to;
        for (const std::optional<ShowState::Leaving>& leaving : state.leaving) to.push_back(leaving ? leaving->to : 0);
        afterByPlace_.push_back(std::move(to));
        kept.byPlace = true;
      }
    }
    kept_.push_back(std::move(kept));
    write_((s ? ",\n" : "[") + json + "}");
  }

  // After the last state.
  void End() { write_(kept_.empty() ? "[]" : "]"); }
  std::string TablesJson() const { return "[" + tablesJson_ + "]"; }

  // The frames a fragment shows still: each screen as the show left alone
  // first shows it ("banner", "s3"), the key help overlay, and the end.
  std::string StillsJson(bool mono) const {
    std::map<std::string, std::size_t> stills;
    LeftAlone([this, &stills](std::size_t, std::int64_t, const Kept& kept) {
      if (kept.still != kNoStill) stills.emplace(StillName(kept.still), kept.picture);
    });
    stills.emplace("help", pictures_.Add(KeyHelpOverlay(mono).bytes));
    std::string out;
    for (const auto& [fragment, picture] : stills)
      out += (out.empty() ? "" : ",") + JsonText(fragment) + ":" + std::to_string(picture);
    return "{" + out + "}";
  }

  // The screens as the page's menu goes to them, in the order the show left
  // alone first shows them: the fragment that names each ("banner", "s3"),
  // the state it shows it in and the tick it enters that state at.
  std::string EntriesJson() const {
    std::set<std::string> named;
    std::string out;
    LeftAlone([&](std::size_t s, std::int64_t tick, const Kept& kept) {
      if (kept.still == kNoStill) return;
      const std::string still = StillName(kept.still);
      if (still == "end" || !named.insert(still).second) return;
      out += (out.empty() ? "[" : ",[") + JsonText(still) + "," + std::to_string(s) + "," +
             std::to_string(tick) + "]";
    });
    return "[" + out + "]";
  }

 private:
  // What the stills need of a state, some 20 bytes.
  static constexpr std::uint32_t kNoStill = std::numeric_limits<std::uint32_t>::max(), kNamedStills = 1u << 24;
  struct Kept {
    std::uint32_t picture = 0;
    std::uint32_t still = kNoStill;  // the fragment it is the still of (a screen's, or the end), by StillNumber
    std::int32_t up = -1;            // its table of ticks, -1 for none
    std::uint32_t after = 0;         // the state it moves on to, or its targets' place in afterByPlace_
    bool byPlace = false;
  };
  // A fragment by number: a numbered screen's ("s3") by its number, so that
  // a long show's names are not kept; any other kept once.
  std::uint32_t StillNumber(const std::string& fragment) {
    if (fragment.size() > 1 && fragment.size() < 8 && fragment[0] == 's' && (fragment[1] != '0' || fragment.size() == 2) &&
        fragment.find_first_not_of("0123456789", 1) == std::string::npos)
      return static_cast<std::uint32_t>(std::stoul(fragment.substr(1)));
    const auto [at, added] = stillNumbers_.emplace(fragment, kNamedStills + static_cast<std::uint32_t>(stillNames_.size()));
    if (added) stillNames_.push_back(fragment);
    return at->second;
  }
  std::string StillName(std::uint32_t number) const {
    return number < kNamedStills ? "s" + std::to_string(number) : stillNames_[number - kNamedStills];
  }

  // Left alone, from the start, the show passes through states in order
  // until it comes to one it has passed before, to an end, or to a wait for
  // a key alone: each handed to `pass` with the tick it is entered at.
  template <typename Pass>
  void LeftAlone(const Pass& pass) const {
    std::vector<bool> seen(kept_.size());
    std::size_t s = start_;
    for (std::int64_t tick = startTick_; s < kept_.size() && !seen[s];) {
      seen[s] = true;
      const Kept& kept = kept_[s];
      pass(s, tick, kept);
      if (kept.up < 0) break;
      const auto place = static_cast<std::size_t>(tick % kClockCycleTicks);
      const std::optional<std::int64_t>& ticks = (*byNumber_[static_cast<std::size_t>(kept.up)])[place];
      if (!ticks) break;
      s = kept.byPlace ? afterByPlace_[kept.after][place] : kept.after;
      tick += *ticks;
    }
  }
  Pictures& pictures_;
  const HtmlWriter& write_;
  std::size_t start_ = 0;
  std::int64_t startTick_ = 0;
  std::map<std::vector<std::optional<std::int64_t>>, std::size_t> tables_;
  std::vector<const std::vector<std::optional<std::int64_t>>*> byNumber_;
  std::string tablesJson_;
  std::deque<Kept> kept_;
  std::map<std::string, std::uint32_t> stillNumbers_;
  std::vector<std::string> stillNames_;
  std::vector<std::vector<std::size_t>> afterByPlace_;
};

}  // namespace

void WriteHtml(const ExportRequest& request, const CodePageFont& font, const HtmlWriter& write, const ShowDemo& demo,
               const PageOptions& page) {
  const bool mono = request.settings.mono;
  std::vector<std::uint8_t> glyphs;
  for (const auto& glyph : font.glyphs) glyphs.insert(glyphs.end(), glyph.begin(), glyph.end());
  std::string palette;
  for (const slidaroo::Rgb& c : slidaroo::kPcPalette) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%s\"%02x%02x%02x\"", palette.empty() ? "" : ",", c.r, c.g, c.b);
    palette += hex;
  }
  std::string keys;
  for (const auto& [name, key] : PageKeys())
    keys += (keys.empty() ? "" : ",") + JsonText(name) + ":" + (key ? JsonText(key->Text()) : "null");

  write("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Slidaroo show</title>\n"
        "<style>");
  write(kPageStyle);
  write("</style>\n</head>\n<body>\n");
  write(kPageBody);
  write("<script>\n");
  std::string data = "var SHOW = {\n";
  data += "\"underlineRow\":" + std::to_string(kUnderlineRow) + ",\n";
  if (request.cellWidth != kGlyphWidth) {
    // Nine-dot cells: for each glyph, 1 where its eighth column repeats.
    std::vector<std::uint8_t> ninth(256);
    for (std::size_t g = 0; g < ninth.size(); ++g) ninth[g] = slidaroo::RepeatsEighthDot(static_cast<std::uint8_t>(g));
    data += "\"cellWidth\":" + std::to_string(request.cellWidth) + ",\"ninth\":\"" + Base64(ninth) + "\",\n";
  }
  data += "\"font\":\"" + Base64(glyphs) + "\",\n";
  data += "\"palette\":[" + palette + "],\n";
  data += "\"looks\":[\"" + LooksTable(mono, false) + "\",\"" + LooksTable(mono, true) + "\"],\n";
  char clock[96];
  std::snprintf(clock, sizeof clock, "\"ticksPerSecond\":%.1f,\"blinkTicks\":%lld,\"clockCycle\":%lld,\n",
                slidaroo::kTicksPerSecond, static_cast<long long>(slidaroo::kBlinkTicks),
                static_cast<long long>(kClockCycleTicks));
  data += clock;
  data += "\"keys\":{" + keys + "},\n";
  data += "\"ordinaryKey\":" + JsonText(slidaroo::kOrdinaryKey.Text()) + ",\n";
  // The Unicode character of each byte's glyph, for the text over the picture.
  std::string unicode;
  for (const char32_t c : slidaroo::kCodePage437) unicode += (unicode.empty() ? "" : ",") + std::to_string(c);
  data += "\"unicode\":[" + unicode + "],\n";
  // A click is a key too, one with no PC form.
  data += "\"pointerKey\":" + JsonText(slidaroo::kOrdinaryKey.Text()) + ",\n";
  data += std::string("\"fit\":") + (page.fit ? "true" : "false") + ",\"loop\":" + (page.loop ? "true" : "false") + ",\n";
  // How long the report stays before a looping page starts again: the
  // timeout, a second at least, as the GIF holds it.
  data += "\"endTicks\":" + std::to_string(std::llround(std::max(1.0, request.settings.timeoutSeconds) *
                                                         slidaroo::kTicksPerSecond)) +
          ",\"highest\":" + std::to_string(request.settings.lastScreenNumber) + ",\n";
  write(data);

  // The states are written as they are explored.
  Pictures pictures;
  StatesJson states(pictures, write);
  ShowStateSink sink;
  sink.start = [&states, &write](std::size_t start, std::int64_t startTick) {
    states.Start(start, startTick);
    write("\"start\":" + std::to_string(start) + ",\"startTick\":" + std::to_string(startTick) + ",\n\"states\":");
  };
  sink.state = [&states](std::size_t s, const ShowState& state) { states.State(s, state); };
  ExploreShow(request.folder, request.settings, ExploredKeyCodes(), sink, demo);
  states.End();
  write(",\n\"ticksUp\":" + states.TablesJson() + ",\n");
  write("\"stills\":" + states.StillsJson(mono) + ",\n");
  write("\"entries\":" + states.EntriesJson() + ",\n");
  write("\"pictures\":");
  pictures.Json(write);
  write("\n};\n");
  write(kPlayer);
  write("</script>\n</body>\n</html>\n");
}

std::string MakeHtml(const ExportRequest& request, const CodePageFont& font, const ShowDemo& demo,
                     const PageOptions& options) {
  std::string page;
  WriteHtml(request, font, [&page](std::string_view text) { page += text; }, demo, options);
  return page;
}

}  // namespace slidekit
