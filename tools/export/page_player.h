// The parts of the web page that are the same for every show: its style, the
// elements of its body, and the script that plays the show held in SHOW, the
// data export_html.cpp writes before it. The script knows no rule of the
// player: the states, the keys, the times and the pictures are all in SHOW.
#pragma once

namespace slidekit {

inline constexpr const char* kPageStyle =
    "html,body{margin:0;height:100%;background:#000;overflow:hidden}"
    "canvas{position:absolute;width:1px;height:1px;image-rendering:pixelated;touch-action:none}";

inline constexpr const char* kPageBody = "<canvas id=\"screen\" width=\"640\" height=\"400\"></canvas>\n";

// The script, run after SHOW is defined.
inline constexpr const char* kPlayer = R"JS(
(function () {
  "use strict";
  function has(object, key) { return Object.prototype.hasOwnProperty.call(object, key); }
  function bytes(text) {
    var raw = atob(text), out = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
    return out;
  }
  var font = bytes(SHOW.font);
  var looks = [bytes(SHOW.looks[0]), bytes(SHOW.looks[1])];
  var palette = SHOW.palette.map(function (h) {
    return [parseInt(h.slice(0, 2), 16), parseInt(h.slice(2, 4), 16), parseInt(h.slice(4, 6), 16)];
  });
  var pictures = [];
  SHOW.pictures.forEach(function (p) {
    var video = p.base === null ? new Uint8Array(4000) : pictures[p.base].slice();
    p.runs.forEach(function (run) { video.set(bytes(run[1]), run[0]); });
    pictures.push(video);
  });

  var canvas = document.getElementById("screen"), context = canvas.getContext("2d");
  var kMostDrawn = 12;  // the largest scale drawn: a 7680-pixel-wide picture
  var scale = 1, picture = null, shownPhase = true;
  var video = new Uint8Array(4000);  // what the display shows
  var mode = "still", state = null, leaveAt = Infinity, leaveTo = null, start = 0, timer = null;

  function tick() { return Math.floor((performance.now() - start) * SHOW.ticksPerSecond / 1000); }
  function blinkVisible(t) { return Math.floor(t / SHOW.blinkTicks) % 2 === 0; }

  // ---- drawing ---------------------------------------------------------------

  // The largest size that fits the window, in device pixels a picture pixel:
  // a whole scale, drawn pixel for pixel (nearest sampling), where it covers
  // at least half the area the largest would; else, and whenever fitting is
  // asked for, the largest itself, drawn at the whole scale above it (at
  // least 1) and shown smoothly scaled to it.
  var fitAsked = SHOW.fit === true;
  function fit() {
    var ratio = window.devicePixelRatio > 0 && isFinite(window.devicePixelRatio) ? window.devicePixelRatio : 1;
    // The layout viewport: on a phone the window's inner size is that of the
    // part shown, which zooming changes.
    var page = document.documentElement;
    var roomW = Math.max(1, page.clientWidth || window.innerWidth || 0) * ratio;
    var roomH = Math.max(1, page.clientHeight || window.innerHeight || 0) * ratio;
    var most = Math.min(roomW / 640, roomH / 400), whole = Math.floor(most);
    var crisp = !fitAsked && whole >= 1 && whole * whole * 2 >= most * most;
    scale = Math.min(kMostDrawn, crisp ? whole : Math.max(1, Math.ceil(most)));
    var shown = crisp ? scale : most;
    canvas.width = 640 * scale; canvas.height = 400 * scale;
    canvas.style.width = 640 * shown / ratio + "px"; canvas.style.height = 400 * shown / ratio + "px";
    canvas.style.left = Math.max(0, Math.floor((roomW - 640 * shown) / 2)) / ratio + "px";
    canvas.style.top = Math.max(0, Math.floor((roomH - 400 * shown) / 2)) / ratio + "px";
    canvas.style.imageRendering = crisp ? "pixelated" : "auto";
    document.body.setAttribute("data-scale", crisp ? String(scale) : "fit");
    picture = context.createImageData(640 * scale, 400 * scale);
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

  // ---- the show's states -------------------------------------------------------

  // The state numbered `next`, entered at tick t: its picture, and when and
  // where it moves on by itself, by the clock's place at t.
  function enter(next, t) {
    state = SHOW.states[next];
    var place = t % SHOW.clockCycle;
    leaveTo = Array.isArray(state.after) ? state.after[place] : state.after;
    var ticks = leaveTo === null ? null : SHOW.ticksUp[state.up][place];
    leaveAt = ticks === null ? Infinity : t + ticks;
    video = pictures[state.picture];
    mode = state.mode;
    show(state.frame);
  }

  // A key, as the PC key the program reads: where the state says it leads.
  function act(code) {
    if (mode === "still") return;
    var next = has(state.keys, code) ? state.keys[code] : state.other;
    if (next !== null) enter(next, tick());
  }

  function step() {
    if (mode === "still") return;
    var t = tick();
    while (t >= leaveAt) enter(leaveTo, leaveAt);
    if (blinkVisible(t) !== shownPhase) draw(blinkVisible(t));
  }

  // ---- one frame, still --------------------------------------------------------

  function still(target, visible) {
    if (!has(SHOW.stills, target)) return false;
    mode = "still";
    shownPhase = visible;
    video = pictures[SHOW.stills[target]];
    show(target);
    return true;
  }

  function begin() {
    if (timer) clearInterval(timer);
    timer = null;
    var parts = location.hash.replace(/^#/, "").split("&");
    var asked = SHOW.fit === true || parts.indexOf("fit") >= 0;
    if (asked !== fitAsked) { fitAsked = asked; picture = null; }
    if (parts[0] && still(parts[0], parts.indexOf("blink=off") < 0)) return;
    start = performance.now();
    timer = setInterval(step, 20);
    enter(SHOW.start, SHOW.startTick);
  }

  document.addEventListener("keydown", function (e) {
    var code = has(SHOW.keys, e.key) ? SHOW.keys[e.key]
             : e.key.length === 1 && e.key >= " " && e.key <= "~" ? e.key : SHOW.ordinaryKey;
    if (code === null) return;  // a modifier alone
    e.preventDefault();
    act(code);
  });
  document.addEventListener("pointerdown", function (e) { e.preventDefault(); act(SHOW.pointerKey); });
  function relay() { picture = null; draw(shownPhase); }
  window.addEventListener("resize", relay);
  window.addEventListener("orientationchange", relay);
  window.addEventListener("hashchange", begin);
  begin();
})();
)JS";

}  // namespace slidekit
