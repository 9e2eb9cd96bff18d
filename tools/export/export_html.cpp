#include "export/export_html.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "playback/screen_files.h"
#include "playback/screen_image.h"
#include "export/screen_picture.h"
#include "kit/shown_screen.h"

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

// The cells of `over` that differ from light grey blanks, as [cell, character, attribute].
std::string CellsOver(const slidaroo::VideoMemory& over) {
  std::string cells = "[";
  for (int cell = 0; cell < slidaroo::kScreenCells; ++cell) {
    const std::uint8_t ch = over.bytes[static_cast<std::size_t>(cell * 2)], a = over.bytes[static_cast<std::size_t>(cell * 2 + 1)];
    if (ch == 0x20 && a == 0x07) continue;
    if (cells.size() > 1) cells += ",";
    cells += "[" + std::to_string(cell) + "," + std::to_string(ch) + "," + std::to_string(a) + "]";
  }
  return cells + "]";
}

// The cells the player's presentation writes over the image of a window
// file: its notice.
std::string NoticeCells(bool mono) {
  const Image blank{};
  const slidaroo::ScreenFormat& window = slidaroo::kScreenFormats[1];
  const Image shown = ShownScreen(blank, window, mono);
  std::string cells = "[";
  for (std::size_t cell = 0; cell < shown.size() / 2; ++cell) {
    if (shown[cell * 2] == blank[cell * 2] && shown[cell * 2 + 1] == blank[cell * 2 + 1]) continue;
    if (cells.size() > 1) cells += ",";
    cells += "[" + std::to_string(cell) + "," + std::to_string(shown[cell * 2]) + "," +
             std::to_string(shown[cell * 2 + 1]) + "]";
  }
  return cells + "]";
}

// One screen of the sequence: null when its file does not open.
std::string Slot(const ExportRequest& request, const std::string& baseName, std::string& firstLoading) {
  const std::optional<std::vector<std::uint8_t>> file = ReadShowFile(request.folder, baseName);
  if (!file) return "null";
  const std::optional<slidaroo::ScreenFormat> format =
      slidaroo::FindScreenFormat(static_cast<std::int64_t>(file->size()));
  const std::string name = slidaroo::ScreenFileName(baseName);
  std::string slot = "{\"name\":" + JsonText(name);
  if (!format) return slot + ",\"bad\":true}";
  if (firstLoading.empty()) firstLoading = baseName;
  slot += ",\"file\":\"" + Base64(*file) + "\"";
  if (format->tag != slidaroo::kRawTag) {
    const slidaroo::WindowRect& w = format->window;
    slot += ",\"window\":[" + std::to_string(w.topRow) + "," + std::to_string(w.rows) + "," +
            std::to_string(w.leftColumn) + "," + std::to_string(w.columns) + "]";
  }
  return slot + "}";
}

// The script that plays the show; SHOW holds the data above.
constexpr const char* kPlayer = R"JS(
(function () {
  "use strict";
  var TICKS_PER_SECOND = 18.2, BLINK_TICKS = 5, FREEZE_TICKS = Math.round(3600 * TICKS_PER_SECOND);
  var MODIFIERS = ["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock", "NumLock", "ScrollLock", "Fn"];
  var ACTING = ["Escape", "F1", "Home", "PageUp", " "];

  function bytes(text) {
    var raw = atob(text), out = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
    return out;
  }
  function slot(s) {
    if (!s) return null;
    return {name: s.name, bad: !!s.bad, file: s.file ? bytes(s.file) : null, window: s.window || null};
  }
  var font = bytes(SHOW.font), monoMap = bytes(SHOW.monoMap);
  var looks = [bytes(SHOW.looks[0]), bytes(SHOW.looks[1])];
  var palette = SHOW.palette.map(function (h) {
    return [parseInt(h.slice(0, 2), 16), parseInt(h.slice(2, 4), 16), parseInt(h.slice(4, 6), 16)];
  });
  var frames = {help: bytes(SHOW.help), report: bytes(SHOW.report), end: bytes(SHOW.end)};
  var banner = slot(SHOW.banner), screens = SHOW.screens.map(slot);

  var canvas = document.getElementById("screen"), context = canvas.getContext("2d");
  var scale = 1, picture = null, shownPhase = true;
  var image, video;                 // the screen image and what the display shows
  var mode = "still", onBanner = false, index = 0, deadline = 0, start = 0, timer = null, shownAny = false;

  function tick() { return Math.floor((performance.now() - start) * TICKS_PER_SECOND / 1000); }
  function blinkVisible(t) { return Math.floor(t / BLINK_TICKS) % 2 === 0; }

  // ---- drawing ---------------------------------------------------------------

  function fit() {
    scale = Math.max(1, Math.floor(Math.min(window.innerWidth / 640, window.innerHeight / 400)));
    var w = 640 * scale, h = 400 * scale;
    canvas.width = w; canvas.height = h;
    canvas.style.width = w + "px"; canvas.style.height = h + "px";
    canvas.style.left = Math.max(0, Math.floor((window.innerWidth - w) / 2)) + "px";
    canvas.style.top = Math.max(0, Math.floor((window.innerHeight - h) / 2)) + "px";
    picture = context.createImageData(w, h);
  }

  function draw(visible) {
    if (!picture) fit();
    var w = 640 * scale, px = picture.data, look = looks[visible ? 1 : 0];
    for (var row = 0; row < 25; row++) {
      for (var col = 0; col < 80; col++) {
        var o = (row * 80 + col) * 2, a = video[o + 1];
        var fg = palette[look[a * 3]], bg = palette[look[a * 3 + 1]], flags = look[a * 3 + 2];
        var glyph = (flags & 1) ? video[o] : 0x20;
        for (var dy = 0; dy < 16; dy++) {
          var bits = (flags & 2) && dy === SHOW.underlineRow ? 0xFF : font[glyph * 16 + dy];
          for (var dx = 0; dx < 8; dx++) {
            var c = (bits & (0x80 >> dx)) ? fg : bg;
            for (var sy = 0; sy < scale; sy++) {
              var p = (((row * 16 + dy) * scale + sy) * w + (col * 8 + dx) * scale) * 4;
              for (var sx = 0; sx < scale; sx++, p += 4) {
                px[p] = c[0]; px[p + 1] = c[1]; px[p + 2] = c[2]; px[p + 3] = 255;
              }
            }
          }
        }
      }
    }
    context.putImageData(picture, 0, 0);
    shownPhase = visible;
    document.body.setAttribute("data-ready", "1");
  }

  function show(name) {
    document.body.setAttribute("data-frame", name);
    document.body.setAttribute("data-mode", mode);
    draw(mode === "still" ? shownPhase : blinkVisible(tick()));
  }

  // ---- the player's screens ----------------------------------------------------

  // A screen file over the image, as the player loads it: a raw screen
  // rewrites every cell (its colours mapped on a monochrome display), a
  // window file only its rectangle, from its colour or monochrome half.
  function lay(s) {
    var f = s.file, i;
    if (!s.window) {
      for (i = 0; i < 4000; i++) image[i] = SHOW.mono && i % 2 ? monoMap[f[i]] : f[i];
      return;
    }
    var top = s.window[0], rows = s.window[1], left = s.window[2], columns = s.window[3];
    var at = (SHOW.mono ? f.length / 2 : 0) + 2;
    for (var r = top; r < top + rows; r++)
      for (var c = left; c < left + columns; c++, at += 2) {
        image[(r * 80 + c) * 2] = f[at];
        image[(r * 80 + c) * 2 + 1] = f[at + 1];
      }
  }

  // What the display shows once the image is presented: the image, and the
  // notice over a window file's.
  function present(s) {
    video = image.slice();
    if (s.window)
      SHOW.notice.forEach(function (n) { video[n[0] * 2] = n[1]; video[n[0] * 2 + 1] = n[2]; });
  }

  // ---- the demo sequence -------------------------------------------------------

  function finish(frame, name) {
    mode = "end";
    video = frame;
    show(name);
  }

  function showScreen(s) {
    if (s.bad) return finish(frames.end, "end");  // a file of no format ends the run
    lay(s);
    present(s);
    shownAny = true;
    mode = "screen";
    var t = tick();
    deadline = t + SHOW.ticksUp[t % SHOW.ticksUp.length];
    show(s.name);
  }

  // On from the screen just left: after the banner screen 0, else the next
  // number, passing over files that do not open; past the last, the end.
  function advance() {
    if (onBanner) { onBanner = false; index = 0; } else { index++; }
    for (; index < screens.length; index++) if (screens[index]) return showScreen(screens[index]);
    runThrough();
  }

  // The sequence has run through: the success report, or, when the last file
  // tried did not open, the failure report over the screen shown last.
  function runThrough() {
    if (!SHOW.failedEnd || !shownAny) return finish(frames.end, "end");
    var over = video.slice();
    SHOW.failure.forEach(function (n) { over[n[0] * 2] = n[1]; over[n[0] * 2 + 1] = n[2]; });
    finish(over, "end");
  }

  function act(key) {
    if (mode === "help") { if (!onBanner) index--; return advance(); }  // the same screen again
    if (mode === "freeze") return advance();  // the key that ends a freeze is dropped
    if (mode !== "screen") return;
    if (key === " ") { mode = "freeze"; deadline = tick() + FREEZE_TICKS; document.body.setAttribute("data-mode", mode); return; }
    if (key === "PageUp") { index = index > 0 ? index - 2 : index - 1; return advance(); }
    if (key === "Home") { index = -1; return advance(); }
    if (key === "Escape") return finish(frames.report, "report");
    if (key === "F1") { mode = "help"; video = frames.help; return show("help"); }
    advance();  // any other key: the next screen
  }

  function step() {
    if (mode !== "screen" && mode !== "freeze" && mode !== "end") return;
    var t = tick();
    if (mode !== "end" && t >= deadline) return advance();
    if (blinkVisible(t) !== shownPhase) draw(blinkVisible(t));
  }

  // ---- one frame, still --------------------------------------------------------

  function still(target, visible) {
    mode = "still";
    shownPhase = visible;
    if (target === "help" || target === "end") {
      video = frames[target];
      return show(target);
    }
    var order = [banner].concat(screens);
    var m = /^s(\d+)$/.exec(target), k = target === "banner" ? 0 : m ? Number(m[1]) + 1 : -1;
    if (k < 0 || k >= order.length || !order[k] || order[k].bad) return false;
    for (var i = 0; i < k; i++) if (order[i] && !order[i].bad) lay(order[i]);
    lay(order[k]);
    present(order[k]);
    show(target);
    return true;
  }

  function begin() {
    if (timer) clearInterval(timer);
    timer = null;
    image = new Uint8Array(4000);
    video = new Uint8Array(4000);
    var parts = location.hash.replace(/^#/, "").split("&");
    if (parts[0] && still(parts[0], parts.indexOf("blink=off") < 0) !== false) return;
    start = performance.now();
    shownAny = false;
    onBanner = true;
    index = 0;
    timer = setInterval(step, 20);
    if (banner) showScreen(banner);
    else if (screens.length) advance();
    else runThrough();
  }

  document.addEventListener("keydown", function (e) {
    if (MODIFIERS.indexOf(e.key) >= 0) return;
    e.preventDefault();
    act(ACTING.indexOf(e.key) >= 0 ? e.key : "other");
  });
  document.addEventListener("pointerdown", function (e) { e.preventDefault(); act("other"); });
  window.addEventListener("resize", function () { picture = null; draw(shownPhase); });
  window.addEventListener("hashchange", begin);
  begin();
})();
)JS";

}  // namespace

std::string MakeHtml(const ExportRequest& request, const ShowTimeline& timeline, const CodePageFont& font) {
  const bool mono = request.settings.mono;
  std::vector<std::uint8_t> glyphs;
  for (const auto& glyph : font.glyphs) glyphs.insert(glyphs.end(), glyph.begin(), glyph.end());
  std::string palette;
  for (const slidaroo::Rgb& c : slidaroo::kPcPalette) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%s\"%02x%02x%02x\"", palette.empty() ? "" : ",", c.r, c.g, c.b);
    palette += hex;
  }
  std::vector<std::uint8_t> monoMap;
  for (int a = 0; a < 256; ++a) monoMap.push_back(slidaroo::MapMonoAttribute(static_cast<std::uint8_t>(a)));

  std::string firstLoading;
  const std::string banner = Slot(request, "Banner", firstLoading);
  std::string screens;
  bool lastScreenMissing = false;
  for (int n = 0; n <= request.settings.lastScreenNumber; ++n) {
    const std::string slot = Slot(request, "s" + std::to_string(n), firstLoading);
    screens += (n > 0 ? ",\n" : "") + slot;
    lastScreenMissing = slot == "null";
  }
  // How long the player keeps a screen up, by where in the clock's cycle it comes.
  std::string ticksUp;
  if (!firstLoading.empty())
    for (const std::int64_t t : TicksUpByClockPhase(request.folder, request.settings, firstLoading))
      ticksUp += (ticksUp.empty() ? "" : ",") + std::to_string(t);

  std::string data = "var SHOW = {\n";
  data += "\"mono\":" + std::string(mono ? "true" : "false") + ",\n";
  data += "\"underlineRow\":" + std::to_string(kUnderlineRow) + ",\n";
  data += "\"font\":\"" + Base64(glyphs) + "\",\n";
  data += "\"palette\":[" + palette + "],\n";
  data += "\"looks\":[\"" + LooksTable(mono, false) + "\",\"" + LooksTable(mono, true) + "\"],\n";
  data += "\"monoMap\":\"" + Base64(monoMap) + "\",\n";
  data += "\"notice\":" + NoticeCells(mono) + ",\n";
  data += "\"help\":\"" + Base64(KeyHelpOverlay(mono).bytes) + "\",\n";
  data += "\"report\":\"" + Base64(SuccessReport(mono).bytes) + "\",\n";
  data += "\"end\":\"" + Base64(timeline.updates.empty() ? std::array<std::uint8_t, 4000>{} : timeline.updates.back().video.bytes) + "\",\n";
  data += "\"ticksUp\":[" + ticksUp + "],\n";
  // The run ends in the failure report over the last screen shown when the
  // last file it tries does not open.
  const bool lastMissing = request.settings.lastScreenNumber >= 0 ? lastScreenMissing : banner == "null";
  data += "\"failedEnd\":" + std::string(lastMissing ? "true" : "false") + ",\n";
  data += "\"failure\":" + CellsOver(FailureReport(mono)) + ",\n";
  data += "\"banner\":" + banner + ",\n";
  data += "\"screens\":[" + screens + "]\n};\n";

  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>Slidaroo show</title>\n"
         "<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}"
         "canvas{position:absolute;image-rendering:pixelated;touch-action:none}</style>\n"
         "</head>\n<body>\n<canvas id=\"screen\" width=\"640\" height=\"400\"></canvas>\n<script>\n" +
         data + kPlayer + "</script>\n</body>\n</html>\n";
}

}  // namespace slidekit
