// The parts of the web page that are the same for every show: its style, the
// elements of its body, and the script that plays the show held in SHOW, the
// data export_html.cpp writes before it. The script knows no rule of the
// player: the states, the keys, the times and the pictures are all in SHOW.
#pragma once

namespace slidekit {

// The control bar keeps a strip of this height at the bottom of the window,
// below the picture; the script lays the picture out above it.
inline constexpr const char* kPageStyle =
    "html,body{margin:0;height:100%;background:#000;overflow:hidden}"
    "body{touch-action:none;font:14px/1 sans-serif}"
    "canvas{position:absolute;width:1px;height:1px;image-rendering:pixelated}"
    "#text{position:absolute;margin:0;color:transparent;background:none;white-space:pre;overflow:hidden;"
    "font-family:monospace;transform-origin:0 0;cursor:default;user-select:text;-webkit-user-select:text}"
    "#text::selection{color:transparent;background:rgba(255,255,0,.35)}"
    "#note{position:fixed;top:0;left:0;right:0;margin:0;padding:4px;color:#ccc;text-align:center;"
    "white-space:nowrap;overflow:hidden;text-overflow:ellipsis}"
    "#note:empty{display:none}"
    "#controls{position:fixed;left:0;right:0;bottom:0;height:40px;display:flex;align-items:center;"
    "justify-content:center;gap:4px;visibility:hidden;opacity:0;transition:opacity .2s;touch-action:manipulation}"
    "body.controls #controls{visibility:visible;opacity:1}"
    "#controls button,#controls select{font:inherit;color:#eee;background:#333;border:1px solid #666;"
    "border-radius:4px;height:30px;padding:0 8px}"
    "#controls [aria-pressed=true]{background:#0a6}"
    "#controls :focus-visible{outline:2px solid #fc0}"
    "@media (max-width:480px){#controls{gap:2px}#controls button,#controls select{padding:0 4px}}";

// The script looks these elements up by id as it starts, without checking for null, so they must
// stand before it in the page and keep their ids. The text follows the canvas so that it lies on
// top and can be selected. The note must hold not even a space, or #note:empty no longer hides it.
// Tab from the show lands on the bar's first button, here Back. The canvas size is only a start,
// since fit() sets it anew; the menu is filled from SHOW.entries, and shownInBar() rewrites the
// aria-pressed values.
inline constexpr const char* kPageBody =
    "<canvas id=\"screen\" width=\"640\" height=\"400\"></canvas>\n"
    "<pre id=\"text\" aria-live=\"polite\" aria-atomic=\"true\"></pre>\n"
    "<p id=\"note\" role=\"status\"></p>\n"
    "<div id=\"controls\" role=\"toolbar\" aria-label=\"Show controls\">"
    "<button type=\"button\" id=\"back\" aria-label=\"Back one screen\" title=\"Back one screen (PgUp)\">Back</button>"
    "<button type=\"button\" id=\"freeze\" aria-label=\"Pause\" aria-pressed=\"false\" title=\"Pause (Space)\">"
    "Pause</button>"
    "<button type=\"button\" id=\"next\" aria-label=\"Next screen\" title=\"Next screen (any other key)\">Next</button>"
    "<select id=\"goto\" aria-label=\"Screen; go to another\" title=\"Go to a screen\"></select>"
    "<button type=\"button\" id=\"help\" aria-label=\"Key help\" title=\"Key help (F1)\">Help</button>"
    "<button type=\"button\" id=\"full\" aria-label=\"Full screen\" aria-pressed=\"false\">Full</button>"
    "<button type=\"button\" id=\"loop\" aria-label=\"Loop\" aria-pressed=\"false\" "
    "title=\"Start again after the report\">Loop</button>"
    "</div>\n";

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
  // Cells 8 dots wide, or 9 with a byte a glyph that says whether its eighth
  // column repeats into the ninth.
  var cellW = SHOW.cellWidth || 8, screenW = 80 * cellW, ninth = has(SHOW, "ninth") ? bytes(SHOW.ninth) : null;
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
  var bar = document.getElementById("controls"), note = document.getElementById("note");
  var menu = document.getElementById("goto"), kBarRoom = 40;
  var text = document.getElementById("text"), textOf = null;
  var scale = 1, picture = null, shownPhase = true;
  var video = new Uint8Array(4000);  // what the display shows
  var mode = "still", state = null, leaveAt = Infinity, leaveTo = null, start = 0, timer = null;
  var looping = SHOW.loop === true, endedAt = Infinity;

  function tick() { return Math.floor((performance.now() - start) * SHOW.ticksPerSecond / 1000); }
  function blinkVisible(t) { return Math.floor(t / SHOW.blinkTicks) % 2 === 0; }

  // ---- drawing ---------------------------------------------------------------

  // The largest size that fits the room above the bar, in CSS pixels a
  // pixel of the screen: a whole scale, each pixel a square of whole device
  // pixels (nearest sampling), where it covers at least half the area the
  // largest would; else, and whenever fitting is asked for, the largest
  // itself, drawn at the whole scale of device pixels above it and shown
  // smoothly scaled down to it.
  var fitAsked = SHOW.fit === true;
  function fit() {
    var ratio = window.devicePixelRatio > 0 && isFinite(window.devicePixelRatio) ? window.devicePixelRatio : 1;
    // The layout viewport: on a phone the window's inner size is that of the
    // part shown, which zooming changes.
    var page = document.documentElement;
    var roomW = Math.max(1, page.clientWidth || window.innerWidth || 0);
    var roomH = Math.max(1, (page.clientHeight || window.innerHeight || 0) - kBarRoom);
    var most = Math.min(roomW / screenW, roomH / 400), whole = Math.floor(most);
    var crisp = !fitAsked && whole >= 1 && whole * whole * 2 >= most * most;
    var shown = crisp ? whole : most;
    scale = Math.min(kMostDrawn, crisp ? whole * Math.max(1, Math.round(ratio)) : Math.max(1, Math.ceil(most * ratio)));
    canvas.width = screenW * scale; canvas.height = 400 * scale;
    canvas.style.width = screenW * shown + "px"; canvas.style.height = 400 * shown + "px";
    canvas.style.left = Math.max(0, Math.floor((roomW - screenW * shown) / 2)) + "px";
    canvas.style.top = Math.max(0, Math.floor((roomH - 400 * shown) / 2)) + "px";
    canvas.style.imageRendering = crisp ? "pixelated" : "auto";
    layText(canvas.style.left, canvas.style.top, shown);
    document.body.setAttribute("data-scale", crisp ? String(whole) : "fit");
    picture = context.createImageData(screenW * scale, 400 * scale);
  }

  // The text layer over the picture: each cell's character where the cell
  // is, 8 (or 9) x 16 pixels of the screen each, the rows as lines.
  var measure = document.createElement("canvas").getContext("2d");
  function layText(left, top, shown) {
    var size = 16 * shown;
    measure.font = size + "px monospace";
    var advance = measure.measureText("MMMMMMMMMM").width / 10;
    text.style.left = left; text.style.top = top;
    text.style.fontSize = size + "px"; text.style.lineHeight = size + "px";
    text.style.width = advance > 0 ? 80 * advance + "px" : "0";
    text.style.height = 25 * size + "px";
    text.style.transform = advance > 0 ? "scaleX(" + cellW * shown / advance + ")" : "none";
  }
  // The characters of the picture shown, as Unicode, when they change: a
  // screen reader reads them then (the layer is a polite live region).
  function writeText() {
    var lines = [];
    for (var row = 0; row < 25; row++) {
      var line = "";
      for (var col = 0; col < 80; col++) line += String.fromCharCode(SHOW.unicode[video[(row * 80 + col) * 2]]);
      lines.push(line);
    }
    var all = lines.join("\n");
    if (all !== textOf) { text.textContent = all; textOf = all; }
  }

  function draw(visible) {
    if (!picture) fit();
    var w = screenW * scale, px = picture.data, look = looks[visible ? 1 : 0], left = 1 << (cellW - 1);
    for (var row = 0; row < 25; row++) {
      for (var col = 0; col < 80; col++) {
        var o = (row * 80 + col) * 2, a = video[o + 1];
        var fg = palette[look[a * 3]], bg = palette[look[a * 3 + 1]], flags = look[a * 3 + 2];
        var glyph = (flags & 1) ? video[o] : 0x20;
        for (var dy = 0; dy < 16; dy++) {
          var bits = (flags & 2) && dy === SHOW.underlineRow ? 0xFF : font[glyph * 16 + dy];
          if (ninth) bits = bits << 1 | (ninth[glyph] & bits & 1);
          for (var dx = 0; dx < cellW; dx++) {
            var c = (bits & (left >> dx)) ? fg : bg;
            for (var sy = 0; sy < scale; sy++) {
              var p = (((row * 16 + dy) * scale + sy) * w + (col * cellW + dx) * scale) * 4;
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
    writeText();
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
    endedAt = mode === "end" ? t : Infinity;
    show(state.frame);
    shownInBar();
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
    if (looping && t >= endedAt + SHOW.endTicks) { play(); return; }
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

  // Plays from the state numbered `next`, entered at tick t of the clock.
  function playFrom(next, t) {
    if (timer) clearInterval(timer);
    start = performance.now() - t * 1000 / SHOW.ticksPerSecond;
    timer = setInterval(step, 20);
    enter(next, t);
  }
  function play() {
    if (timer) clearInterval(timer);
    start = performance.now();
    timer = setInterval(step, 20);
    enter(SHOW.start, SHOW.startTick);
  }

  // The words a fragment may hold after the frame, or alone.
  var kWords = ["blink=off", "fit", "loop", "controls"];

  function begin() {
    if (timer) clearInterval(timer);
    timer = null;
    var hash = location.hash.replace(/^#/, "");
    try { hash = decodeURIComponent(hash); } catch (e) { /* kept as written */ }
    var parts = hash.split("&");
    var asked = SHOW.fit === true || parts.indexOf("fit") >= 0;
    if (asked !== fitAsked) { fitAsked = asked; picture = null; }
    looping = SHOW.loop === true || parts.indexOf("loop") >= 0;
    document.body.classList.toggle("controls", parts.indexOf("controls") >= 0);
    alwaysOn = parts.indexOf("controls") >= 0;
    var unknown = parts.filter(function (part, i) {
      return part !== "" && kWords.indexOf(part) < 0 && !(i === 0 && has(SHOW.stills, part));
    });
    var stillAsked = parts[0] !== "" && has(SHOW.stills, parts[0]);
    var word = unknown.length === 0 ? "" : unknown[0].length > 40 ? unknown[0].slice(0, 40) + "\u2026" : unknown[0];
    note.textContent = word === "" ? ""
      : "\u201c#" + word + "\u201d names nothing in this show" +
        (stillAsked ? " and is left out." : ": it plays from the start.");
    if (stillAsked && still(parts[0], parts.indexOf("blink=off") < 0)) { shownInBar(); return; }
    play();
  }

  // ---- the control bar ---------------------------------------------------------

  // Each control sends the player's own key, or goes to a screen as the
  // show left alone shows it.
  var alwaysOn = false, hideTimer = null;
  function showBar() {
    document.body.classList.add("controls");
    if (hideTimer) clearTimeout(hideTimer);
    hideTimer = setTimeout(function () {
      if (!alwaysOn && !bar.contains(document.activeElement) && !bar.matches(":hover"))
        document.body.classList.remove("controls");
    }, 3000);
  }
  // On a frame shown still, a control first plays on from the screen shown.
  function control(code) {
    if (mode === "still") {
      var name = document.body.getAttribute("data-frame");
      var entry = SHOW.entries.filter(function (e) { return e[0] === name; })[0];
      if (!entry) return;
      playFrom(entry[1], entry[2]);
    }
    act(code);
  }
  function press(id, code) {
    document.getElementById(id).addEventListener("click", function (e) {
      control(code);
      if (e.detail > 0) this.blur();  // a click, not a key: the keys go on to the show
    });
  }
  press("back", SHOW.keys.PageUp);
  press("freeze", " ");
  press("next", SHOW.ordinaryKey);
  press("help", SHOW.keys.F1);
  SHOW.entries.forEach(function (entry, i) {
    var option = document.createElement("option");
    option.value = String(i);
    option.textContent = entry[0] === "banner" ? "Banner" : entry[0].slice(1) + " / " + SHOW.highest;
    menu.appendChild(option);
  });
  menu.addEventListener("change", function () {
    var entry = SHOW.entries[Number(menu.value)];
    if (entry) playFrom(entry[1], entry[2]);
  });
  document.getElementById("loop").addEventListener("click", function () { looping = !looping; shownInBar(); });
  var full = document.getElementById("full");
  full.addEventListener("click", function () {
    var page = document.documentElement;
    try {
      if (document.fullscreenElement) document.exitFullscreen();
      else if (page.requestFullscreen) page.requestFullscreen().catch(function () {});
    } catch (e) { /* no full screen here */ }
  });
  document.addEventListener("fullscreenchange", shownInBar);

  // The bar as the show stands: the screen shown, frozen or not, looping or not.
  function shownInBar() {
    var frame = document.body.getAttribute("data-frame") || "";
    var name = frame.replace(/\.[^.]*$/, "").toLowerCase();
    SHOW.entries.forEach(function (entry, i) { if (entry[0] === name) menu.value = String(i); });
    document.getElementById("freeze").setAttribute("aria-pressed", String(mode === "freeze"));
    document.getElementById("loop").setAttribute("aria-pressed", String(looping));
    full.setAttribute("aria-pressed", String(!!document.fullscreenElement));
  }

  document.addEventListener("keydown", function (e) {
    var inBar = bar.contains(e.target);
    // Tab goes through the controls (and shows them).
    if (e.key === "Tab") {
      showBar();
      if (!inBar) { e.preventDefault(); bar.querySelector("button").focus(); }
      return;
    }
    // A control's own keys work it.
    if (inBar && (e.key === "Enter" || e.key === " " || e.target === menu)) { showBar(); return; }
    var code = has(SHOW.keys, e.key) ? SHOW.keys[e.key]
             : e.key.length === 1 && e.key >= " " && e.key <= "~" ? e.key : SHOW.ordinaryKey;
    if (code === null) return;  // a modifier alone
    e.preventDefault();
    act(code);
  });
  // A click is a key: a mouse's press let go where it was pressed (a drag
  // selects text); so is a tap, and a swipe to the left is "next", to the
  // right "back one".
  var touchAt = null, pressAt = null;
  document.addEventListener("pointerdown", function (e) {
    if (bar.contains(e.target)) return;
    if (e.pointerType === "touch") {
      e.preventDefault();
      showBar();
      touchAt = { x: e.clientX, y: e.clientY, id: e.pointerId };
      return;
    }
    pressAt = { x: e.clientX, y: e.clientY, id: e.pointerId };
  });
  document.addEventListener("pointerup", function (e) {
    if (pressAt && e.pointerId === pressAt.id) {
      var moved = Math.abs(e.clientX - pressAt.x) + Math.abs(e.clientY - pressAt.y);
      pressAt = null;
      var selection = window.getSelection();
      if (moved < 5 && (!selection || selection.isCollapsed)) act(SHOW.pointerKey);
      return;
    }
    if (!touchAt || e.pointerId !== touchAt.id) return;
    var dx = e.clientX - touchAt.x, dy = e.clientY - touchAt.y;
    touchAt = null;
    if (Math.abs(dx) >= 40 && Math.abs(dx) > 2 * Math.abs(dy)) act(dx < 0 ? SHOW.ordinaryKey : SHOW.keys.PageUp);
    else if (Math.abs(dx) < 20 && Math.abs(dy) < 20) act(SHOW.pointerKey);
  });
  document.addEventListener("pointercancel", function () { touchAt = null; pressAt = null; });
  document.addEventListener("pointermove", function (e) { if (e.pointerType === "mouse") showBar(); });
  bar.addEventListener("focusin", showBar);
  function relay() { picture = null; draw(shownPhase); }
  window.addEventListener("resize", relay);
  window.addEventListener("orientationchange", relay);
  window.addEventListener("hashchange", begin);
  begin();
})();
)JS";

}  // namespace slidekit
