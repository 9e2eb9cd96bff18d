#include "export/export_cast.h"

#include <cstdio>
#include <utility>

#include "export/export_options.h"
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
void AddEvent(const CastStream::Writer& write, std::int64_t tick, double speed, const std::string& bytes) {
  if (bytes.empty()) return;
  char time[32];
  std::snprintf(time, sizeof time, "%.6f", SecondsAtSpeed(tick, speed));
  write("[" + std::string(time) + ", \"o\", " + JsonString(bytes) + "]\n");
}

slidaroo::TerminalEnvironment RecordedEnvironment(CastTerminal terminal, bool mono) {
  slidaroo::TerminalEnvironment environment;
  environment.term = kRecordedTerm;
  if (terminal == CastTerminal::TrueColour) environment.colorTerm = "truecolor";
  if (mono) environment.noColor = "1";
  return environment;
}

}  // namespace

std::optional<CastTerminal> CastTerminalNamed(const std::string& name) {
  if (name == "xterm-256color") return CastTerminal::Palette256;
  if (name == "truecolor") return CastTerminal::TrueColour;
  return std::nullopt;
}

// The renderer as the terminal back end drives it: an update at every flush
// of the console, and one at each blink edge while blinking cells show.
struct CastStream::State {
  State(const slidaroo::TerminalCapabilities& capabilities, double speedUp, bool plainBytes, Writer writer)
      : caps(capabilities),
        write(std::move(writer)),
        speed(speedUp),
        plain(plainBytes),
        renderer(caps.depth, slidaroo::kScreenRows, slidaroo::kScreenColumns,
                 plain ? slidaroo::RendererFeatures{.onlyMovesAndRenditions = true}
                       : slidaroo::RendererFeatures{caps.repeatGlyph, caps.eraseInColour}),
        pending(plain ? std::string() : caps.cursor.pcCursor) {}

  slidaroo::TerminalCapabilities caps;
  Writer write;
  double speed;
  bool plain;
  slidaroo::ScreenRenderer renderer;
  bool shownPhase = true;
  DisplayUpdate last;
  bool started = false;
  // The PC's cursor shape goes out with the first update.
  std::string pending;
};

CastStream::CastStream(const CastOptions& options, Writer write) {
  const slidaroo::TerminalEnvironment environment = RecordedEnvironment(options.terminal, options.mono);
  state_ = std::make_unique<State>(slidaroo::DescribeTerminal(environment), options.speed, options.plain,
                                   std::move(write));
  state_->write("{\"version\": 2, \"width\": 80, \"height\": 25, \"env\": {\"TERM\": \"" + std::string(kRecordedTerm) +
                "\"" +
                (environment.colorTerm ? ", \"COLORTERM\": \"" + *environment.colorTerm + "\"" : std::string()) +
                (environment.noColor ? ", \"NO_COLOR\": \"1\"" : std::string()) + "}}\n");
}

CastStream::~CastStream() = default;

void CastStream::Add(const DisplayUpdate& update) {
  State& s = *state_;
  if (s.started) {
    for (std::int64_t edge = (s.last.tick / slidaroo::kBlinkTicks + 1) * slidaroo::kBlinkTicks; edge <= update.tick;
         edge += slidaroo::kBlinkTicks) {
      if (!s.renderer.HasBlinkingCells() || BlinkVisibleAt(edge) == s.shownPhase) continue;
      slidaroo::VideoMemory still = s.last.video;
      still.touched.reset();
      s.shownPhase = BlinkVisibleAt(edge);
      AddEvent(s.write, edge, s.speed, s.renderer.Update(still, s.last.cursor, s.shownPhase));
    }
  }
  slidaroo::VideoMemory video = update.video;
  s.shownPhase = BlinkVisibleAt(update.tick);
  AddEvent(s.write, update.tick, s.speed, s.pending + s.renderer.Update(video, update.cursor, s.shownPhase));
  s.pending.clear();
  s.last = update;
  s.started = true;
}

void CastStream::End(std::int64_t endTick) {
  State& s = *state_;
  // The terminal handed back: blinking cells left visible, the cursor where
  // the adapter's stands, shown, in the terminal's own shape (plain: never
  // hidden nor shaped, it is left as it is).
  if (!s.started) return;
  std::string end;
  slidaroo::VideoMemory still = s.last.video;
  still.touched.reset();
  if (s.renderer.HasBlinkingCells()) end += s.renderer.Update(still, s.last.cursor, true);
  end += s.renderer.EndAtCursor(s.last.cursor);
  if (!s.plain) end += "\x1b[?25h" + s.caps.cursor.userCursor;
  AddEvent(s.write, endTick, s.speed, end);
  s.started = false;
}

std::string MakeCast(const ShowTimeline& timeline, CastTerminal terminal, double speed) {
  std::string cast;
  CastStream stream({.terminal = terminal, .mono = timeline.settings.mono, .speed = speed},
                    [&cast](std::string_view bytes) { cast += bytes; });
  for (const DisplayUpdate& update : timeline.updates) stream.Add(update);
  stream.End(timeline.endTick);
  return cast;
}

}  // namespace slidekit
