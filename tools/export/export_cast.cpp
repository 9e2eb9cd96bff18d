#include "export/export_cast.h"

#include <cstdio>

#include "terminal/screen_renderer.h"
#include "terminal/terminal_capabilities.h"

namespace slidekit {

namespace {

constexpr const char* kRecordedTerm = "xterm-256color";

// A JSON string of UTF-8 text: the quote, the backslash and every control byte escaped.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// One write of the terminal at a tick of the run's clock.
void AddEvent(std::string& cast, std::int64_t tick, const std::string& bytes) {
  if (bytes.empty()) return;
  char time[32];
  std::snprintf(time, sizeof time, "%.6f", SecondsAt(tick));
  cast += "[" + std::string(time) + ", \"o\", " + JsonString(bytes) + "]\n";
}

}  // namespace

std::optional<CastTerminal> CastTerminalNamed(const std::string& name) {
  if (name == "xterm-256color") return CastTerminal::Palette256;
  if (name == "truecolor") return CastTerminal::TrueColour;
  return std::nullopt;
}

std::string MakeCast(const ShowTimeline& timeline, CastTerminal terminal) {
  slidaroo::TerminalEnvironment environment;
  environment.term = kRecordedTerm;
  if (terminal == CastTerminal::TrueColour) environment.colorTerm = "truecolor";
  if (timeline.settings.mono) environment.noColor = "1";
  const slidaroo::TerminalCapabilities caps = slidaroo::DescribeTerminal(environment);

  std::string cast = "{\"version\": 2, \"width\": 80, \"height\": 25, \"env\": {\"TERM\": \"" +
                     std::string(kRecordedTerm) + "\"" +
                     (environment.colorTerm ? ", \"COLORTERM\": \"" + *environment.colorTerm + "\"" : std::string()) +
                     (environment.noColor ? ", \"NO_COLOR\": \"1\"" : std::string()) + "}}\n";

  // The renderer as the terminal back end drives it: an update at every flush
  // of the console, and one at each blink edge while blinking cells show.
  slidaroo::ScreenRenderer renderer(caps.depth, slidaroo::kScreenRows, slidaroo::kScreenColumns,
                                    slidaroo::RendererFeatures{caps.repeatGlyph, caps.eraseInColour});
  bool shownPhase = true;
  const DisplayUpdate* last = nullptr;
  // The PC's cursor shape goes out with the first update.
  std::string pending = caps.cursor.pcCursor;
  for (const DisplayUpdate& update : timeline.updates) {
    if (last) {
      for (std::int64_t edge = (last->tick / slidaroo::kBlinkTicks + 1) * slidaroo::kBlinkTicks; edge <= update.tick;
           edge += slidaroo::kBlinkTicks) {
        if (!renderer.HasBlinkingCells() || BlinkVisibleAt(edge) == shownPhase) continue;
        slidaroo::VideoMemory still = last->video;
        still.touched.reset();
        shownPhase = BlinkVisibleAt(edge);
        AddEvent(cast, edge, renderer.Update(still, last->cursor, shownPhase));
      }
    }
    slidaroo::VideoMemory video = update.video;
    shownPhase = BlinkVisibleAt(update.tick);
    AddEvent(cast, update.tick, pending + renderer.Update(video, update.cursor, shownPhase));
    pending.clear();
    last = &update;
  }
  // The terminal handed back: blinking cells left visible, the cursor where
  // the adapter's stands, shown, in the terminal's own shape.
  if (last) {
    std::string end;
    slidaroo::VideoMemory still = last->video;
    still.touched.reset();
    if (renderer.HasBlinkingCells()) end += renderer.Update(still, last->cursor, true);
    end += renderer.EndAtCursor(last->cursor) + "\x1b[?25h" + caps.cursor.userCursor;
    AddEvent(cast, timeline.endTick, end);
  }
  return cast;
}

}  // namespace slidekit
