#!/usr/bin/env python3
"""Plays the check show in real terminal emulators and measures what they show.

Each terminal runs in an Xvfb of its own, with its own default settings and
the TERM it sets itself, in a fresh HOME. The player's keys are typed into its
window with xdotool, and every check is read off screenshots of the display:
the PC palette's 16 colours, the 256 glyphs told apart, both phases of the
blink, the cursor during the show and after it, what each key did, and the
terminal's own colours and cursor back at the end with only the report left.

  terminal_matrix.py --build BUILD [--out DIR] [--check] [--light | TERMINAL ...]

writes DIR/terminals.md (a dated table, a row a terminal) and
DIR/terminals.png (a contact sheet of the screenshots). With --check the run
fails (status 1) when any row is not exact; a terminal that is not installed
is skipped (status 77) unless CI=true, where it fails.
"""

import argparse
import concurrent.futures
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_show  # noqa: E402
import screen_shots  # noqa: E402
import terminals  # noqa: E402

from check_show import PALETTE, NAMES  # noqa: E402

KEY_SETTLE = 0.7  # seconds a key is given to change the screen when it must not


class Failed(Exception):
    """The run in this terminal cannot go on: the reason is the row's."""


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b))


def _cube(v):
    levels = [0, 95, 135, 175, 215, 255]
    return min(range(6), key=lambda i: abs(levels[i] - v))


def nearest_256(rgb):
    """The colour of the 256-colour cube or grey ramp nearest to rgb, as a terminal shows it."""
    levels = [0, 95, 135, 175, 215, 255]
    cube = tuple(levels[_cube(v)] for v in rgb)
    greys = [8 + 10 * i for i in range(24)]
    grey = min(greys, key=lambda g: sum((g - v) ** 2 for v in rgb))
    distance = lambda c: sum((a - b) ** 2 for a, b in zip(c, rgb))  # noqa: E731
    return min([cube, (grey, grey, grey)], key=distance)


class Run:
    """One terminal: its display, the terminal program, the show, and the measurements."""

    def __init__(self, kind, build, keep):
        self.kind = kind
        self.build = build
        self.keep = keep
        self.folder = tempfile.mkdtemp(prefix="matrix-" + "".join(c if c.isalnum() else "-" for c in kind.name) + "-")
        self.cursor_after = "not seen: the show did not end"
        self.show = check_show.make_show(os.path.join(build, "slidekit"), os.path.join(self.folder, "show"))
        check_show_settings(build, self.show)
        self.display = None
        self.process = None
        self.window = None
        self.grid = None
        self.shots = {}
        self.row = {"terminal": kind.name, "version": kind.version(), "TERM": "", "depth": "", "colours": "",
                    "glyphs": "", "blink": "", "keys": "", "cursor": "", "end": ""}

    # The terminal and its window.

    def environment(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("TERM", "COLORTERM", "NO_COLOR", "WAYLAND_DISPLAY", "SLIDAROO_WINDOW", "SLIDAROO_LOOP",
                            "TMUX", "STY", "VTE_VERSION", "TERM_PROGRAM", "KITTY_WINDOW_ID")}
        home = os.path.join(self.folder, "home")
        os.makedirs(home, exist_ok=True)
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({"DISPLAY": self.display.name, "HOME": home, "LANG": "C.UTF-8", "XDG_RUNTIME_DIR": runtime,
                    "XDG_CONFIG_HOME": os.path.join(home, ".config")})
        env.update(self.kind.environment)
        for name, text in self.kind.files.items():
            path = os.path.join(home, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return env

    def start(self):
        self.display = screen_shots.Display()
        script = os.path.join(self.folder, "inside.sh")
        with open(script, "w") as f:
            f.write(inside_script(self.show, self.kind.inside))
        log = open(os.path.join(self.folder, "terminal.log"), "wb")
        self.process = subprocess.Popen(self.kind.command(script), env=self.environment(), cwd=self.folder,
                                        stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        ready = os.path.join(self.show, "ready")
        if not wait_until(lambda: os.path.exists(ready) or self.process.poll() is not None, 30) or \
                not os.path.exists(ready):
            raise Failed("did not start: " + self.log_tail())
        for name in ("term", "colorterm", "colors"):
            with open(os.path.join(self.show, name)) as f:
                setattr(self, name, f.read().strip())
        self.row["TERM"] = self.term + (f", COLORTERM={self.colorterm}" if self.colorterm else "")
        self.window = self.find_window()
        if not self.window:
            raise Failed("no window on the display")
        if self.kind.resize:
            self.xdotool("windowsize", "--sync", self.window, 1100, 800)
        self.focus()
        # The terminal before the player: its own colours and cursor, and what
        # it draws for characters no font has.
        self.reference = self.stable()

    def log_tail(self):
        try:
            with open(os.path.join(self.folder, "terminal.log"), "rb") as f:
                lines = [l for l in f.read().decode(errors="replace").splitlines() if l.strip()]
        except OSError:
            lines = []
        status = self.process.poll()
        said = " / ".join(lines[-2:]) if lines else "nothing on its output"
        return (f"ended with status {status}: " if status is not None else "") + said

    def xdotool(self, *arguments):
        env = dict(os.environ, DISPLAY=self.display.name)
        command = ["xdotool", *map(str, arguments)]
        try:
            return subprocess.run(command, env=env, capture_output=True, text=True, timeout=10)
        except subprocess.TimeoutExpired:
            return subprocess.CompletedProcess(command, 1, "", "xdotool gave no answer in 10 s")

    def find_window(self):
        """The terminal's top-level window: the largest mapped one that is not the whole screen."""
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--maxdepth", "1", "--name", ".*").stdout.split()
            best, area = None, 0
            for w in found:
                geometry = self.xdotool("getwindowgeometry", "--shell", w).stdout
                values = dict(l.split("=", 1) for l in geometry.splitlines() if "=" in l)
                width, height = int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))
                if (width, height) != screen_shots.SCREEN and width * height > area:
                    best, area = w, width * height
            if best:
                return best
            time.sleep(0.1)
        return None

    def window_size(self):
        geometry = self.xdotool("getwindowgeometry", "--shell", self.window).stdout
        values = dict(l.split("=", 1) for l in geometry.splitlines() if "=" in l)
        return f"{values.get('WIDTH', '?')}x{values.get('HEIGHT', '?')} pixels"

    def focus(self):
        # The pointer is drawn into the screen: it waits in the corner, away
        # from the terminal, which has the focus given to it.
        self.xdotool("mousemove", screen_shots.SCREEN[0] - 1, screen_shots.SCREEN[1] - 1)
        self.xdotool("windowfocus", "--sync", self.window)

    def key(self, name):
        self.focus()
        result = self.xdotool("key", name)
        if result.returncode != 0:
            raise Failed(f"xdotool could not type {name}: {result.stderr.strip()}")

    # Screenshots.

    def stable(self, seconds=5):
        """A screenshot once two in a row are alike (or the last at the time limit)."""
        last = self.display.capture()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            time.sleep(0.08)
            shot = self.display.capture()
            if shot.tobytes() == last.tobytes():
                return shot
            last = shot
        return last

    def cells(self, image):
        return self.grid.cells(image)

    def changed_from(self, before, seconds=4, blink=False):
        """The screen once it differs from `before` (the cells of a screenshot) and settles."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            shot = self.display.capture()
            if len(screen_shots.differing(self.cells(shot), before)) > 4:
                if blink:
                    time.sleep(0.3)
                    return self.display.capture()
                settled = self.stable(2)
                return settled
            time.sleep(0.05)
        return None

    def samples(self, seconds, every=0.04):
        shots = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            shots.append(self.display.capture())
            time.sleep(every)
        return shots

    # The checks, in the order the show is walked.

    def play(self):
        open(os.path.join(self.show, "go"), "w").close()
        box, deadline = None, time.monotonic() + 15
        while time.monotonic() < deadline:
            shot = self.stable(2)
            box = screen_shots.blue_box(shot)
            if box and screen_shots.Grid(box).exact:
                break
            time.sleep(0.1)
        if not box:
            self.shots["banner"] = shot
            colours = shot.getcolors(4)
            if colours and len(colours) == 1:
                raise Failed(f"the banner never showed: the whole screen stayed {colours[0][1]} for 15 s, its "
                             f"window mapped ({self.window_size()}) but drawn into with nothing")
            if self.reference.tobytes() != shot.tobytes():
                raise Failed("the banner never showed: the terminal cleared its screen but drew no blue in 15 s")
            raise Failed("the banner never showed: " + self.log_tail())
        self.grid = screen_shots.Grid(box)
        if not self.grid.exact:
            self.shots["banner"] = shot
            raise Failed(f"the blue banner is {box[2] - box[0]}x{box[3] - box[1]} pixels, not 80x25 whole cells")
        self.shots["banner"] = shot
        banner = self.cells(shot)
        # A key that sends nothing, since some terminals blink their cursor
        # only for a while after the last key.
        self.key("shift")
        if os.environ.get("MATRIX_DEBUG"):
            print(self.kind.name, "cursor", "".join("+" if self.grid.cell(s, 0, 0).tobytes() !=
                  self.grid.cell(s, 12, 40).tobytes() else "-" for s in self.samples(3, 0.05)), file=sys.stderr)
        cursor_show = self.cursor_during(self.samples(2.5, 0.05))

        shot0 = self.next_screen(banner, "n")
        self.shots["colours"] = shot0
        self.check_colours(shot0)
        shot1 = self.next_screen(self.cells(shot0), "n")
        self.shots["glyphs"] = shot1
        self.check_glyphs(shot1)
        self.key("n")
        if not self.changed_from(self.cells(shot1), blink=True):
            raise Failed("the blinking screen never came")
        self.check_blink(self.samples(1.6, 0.03))
        self.key("n")
        shot3 = self.changed_from(self.cells(self.shots["blink"]), blink=False)
        shot3 = self.changed_from(self.cells(self.shots["blink hidden"]), 1) if shot3 is None else shot3
        if shot3 is None:
            raise Failed("the raw screen after the blinking one never came")
        shot3 = self.stable()
        shot4 = self.next_screen(self.cells(shot3), "n")
        self.shots["window"] = shot4
        window = self.check_window(shot3, shot4)

        # The keys, each checked by the screen it leads to: PgUp back one
        # screen, Home back to screen 0, an ordinary key on to the next,
        # Space holding the screen and dropping the key after it (Home here,
        # which then only ends the hold), F1 the help and then the same screen.
        screens = {"s0": self.cells(shot0), "s1": self.cells(shot1), "s3": self.cells(shot3),
                   "s4": self.cells(shot4), "banner": banner}
        keys = [self.expect_key("PgUp", "Prior", "s3", screens),
                self.expect_key("Home", "Home", "s0", screens),
                self.expect_key("ordinary key", "n", "s1", screens),
                self.expect_key("PgUp", "Prior", "s0", screens)]
        held = self.expect_key("Space", "space", "s0", screens, change=False)
        keys.append(held or self.expect_key("Space", "Home", "s1", screens))
        before = self.cells(self.display.capture())
        self.key("F1")
        overlay = self.changed_from(before)
        if overlay is None:
            keys.append("F1: no key help")
        else:
            self.shots["help"] = overlay
            covered = len(screen_shots.differing(self.cells(overlay), screens["s1"]))
            keys.append(f"F1: the help covers only {covered} cells" if covered < 1000 else
                        self.expect_key("F1", "n", "s1", screens))
        self.key("Escape")
        status = os.path.join(self.show, "status")
        if not wait_until(lambda: os.path.exists(status), 5):
            keys.append("Esc: the show did not end")
            self.row["end"] = "the show did not end at Esc"
        else:
            with open(status) as f:
                code = f.read().strip()
            if code != "0":
                keys.append(f"Esc: the show ended with status {code}")
            self.stable()
            self.check_end(self.samples(1.0, 0.05))
        self.row["keys"] = "; ".join(k for k in keys if k) or "exact"
        self.row["cursor"] = "exact" if (cursor_show, self.cursor_after) == ("blinking underline", "its own") else \
            f"{cursor_show}; after the show {self.cursor_after}"
        self.row["colours"] += window

    def next_screen(self, before, key):
        self.key(key)
        shot = self.changed_from(before)
        if shot is None:
            raise Failed(f"the key {key} did not change the screen")
        return shot

    def identify(self, cells, screens):
        name, fewest = None, 2001
        for n, c in screens.items():
            d = len(screen_shots.differing(cells, c))
            if d < fewest:
                name, fewest = n, d
        return name if fewest <= 3 else "a screen of its own"

    def expect_key(self, label, key, expected, screens, change=True):
        """None when the key led to the expected screen, else what it did."""
        before = self.cells(self.display.capture())
        self.key(key)
        if change and self.identify(before, screens) != expected:
            shot = self.changed_from(before)
        else:
            time.sleep(KEY_SETTLE)
            shot = self.stable(2)
        if shot is None:
            return f"{label}: nothing changed"
        seen = self.identify(self.cells(shot), screens)
        return None if seen == expected else f"{label}: {seen} instead of {expected}"

    def check_colours(self, shot):
        g = self.grid
        measured = [g.centre(shot, r, 20) for r in range(16)]
        backgrounds = [g.centre(shot, r, 60) for r in range(8)]
        faults = []
        for r in range(8):
            if g.centre(shot, r + 8, 60) != backgrounds[r]:
                faults.append(f"background {r} not the same on two rows")
        exact = [i for i in range(16) if measured[i] == PALETTE[i]]
        cube = [i for i in range(16) if measured[i] == nearest_256(PALETTE[i])]
        if len(exact) == 16:
            depth = "24-bit"
        elif all(i in exact or i in cube for i in range(16)):
            depth = "256"
        else:
            depth = "16 or fewer"
        differ = [f"{NAMES[i]} {','.join(map(str, measured[i]))}" for i in range(16) if measured[i] != PALETTE[i]]
        brown = [d for d in differ if d.startswith("brown")]
        for r in range(8):
            if backgrounds[r] != measured[r]:
                faults.append(f"background {NAMES[r]} {','.join(map(str, backgrounds[r]))} is not its foreground")
        # The 128 pairs: each swatch's blank in its background, its text in
        # its foreground.
        for attr in range(128):
            row, column = 16 + (attr >> 4), 4 * (attr & 15)
            bg, fg = measured[attr >> 4], measured[attr & 15]
            if g.centre(shot, row, column) != bg:
                faults.append(f"pair {attr:02X}: background {g.centre(shot, row, column)}")
            elif fg != bg:
                # Some pixel of its two digits nearer the foreground than the
                # background (a thin font's strokes may nowhere be solid).
                text = set(g.cell(shot, row, column + 1).getdata()) | set(g.cell(shot, row, column + 2).getdata())
                if not any(distance(p, fg) < distance(p, bg) for p in text):
                    faults.append(f"pair {attr:02X}: text not in its foreground")
        self.row["depth"] = depth
        if depth == "256":
            # Each colour the nearest of the 256: how many differ, and brown.
            differ = [f"{len(differ)} of 16 differ, " + ", ".join(brown or differ[:1])]
        self.row["colours"] = "exact" if not differ and not faults else \
            "; ".join(([f"nearest of {depth} (" + ", ".join(differ) + ")"] if differ else []) + faults[:4])

    def check_glyphs(self, shot):
        g = self.grid
        background = g.centre(shot, 2, 70)
        pictures, shapes = {}, {}
        for code in range(256):
            r, c = check_show.GLYPH_ROW + code // 16, check_show.GLYPH_COLUMN + 2 * (code % 16)
            cell = g.cell(shot, r, c)
            shapes[code] = frozenset(screen_shots.ink(cell, background))
            # Every glyph is drawn in the same colours: its pixels tell it apart.
            pictures[code] = cell.tobytes() if shapes[code] else b""
        faults = []
        blanks = {0x00, 0x20, 0xFF}
        drawn_blank = [c for c in range(256) if c not in blanks and not pictures[c]]
        if drawn_blank:
            faults.append("blank: " + " ".join(f"{c:02X}" for c in drawn_blank))
        not_blank = [c for c in blanks if pictures[c]]
        if not_blank:
            faults.append("not blank: " + " ".join(f"{c:02X}" for c in not_blank))
        alike = {}
        for c in range(256):
            if pictures[c] and c not in blanks:
                alike.setdefault(pictures[c], []).append(c)
        same = [group for group in alike.values() if len(group) > 1]
        if same:
            faults.append("drawn alike: " + ", ".join("=".join(f"{c:02X}" for c in group) for group in same))
        # What the terminal draws where its fonts have no glyph, from the
        # characters written before the player started.
        ref_bg = screen_shots.most_common(g.screen(self.reference))
        boxes = {frozenset(screen_shots.ink(g.cell(self.reference, 0, c), ref_bg)) for c in (0, 2)}
        boxes.discard(frozenset())
        missing = [c for c in range(256) if shapes[c] in boxes]
        if missing:
            faults.append("missing-glyph box: " + " ".join(f"{c:02X}" for c in missing))
        self.row["glyphs"] = "exact" if not faults else "; ".join(faults)

    def check_blink(self, shots):
        g = self.grid
        width = len(check_show.BLINK_TEXT)
        phases = []
        for shot in shots:
            visible = hidden = True
            for row in check_show.BLINK_ROWS:
                blank = g.cell(shot, row, 10 + 5).tobytes()
                for i in range(width):
                    cell = g.cell(shot, row, 10 + i).tobytes()
                    twin = g.cell(shot, row + 8, 10 + i).tobytes()
                    # A blank shows the same in both phases (a glyph's edge
                    # drawn over it by its neighbour aside).
                    if check_show.BLINK_TEXT[i] != " ":
                        visible &= cell == twin
                        hidden &= cell == blank
            phases.append("on" if visible else "off" if hidden else "?")
        for shot, phase in zip(shots, phases):
            if phase == "on":
                self.shots["blink"] = shot
            if phase == "off":
                self.shots["blink hidden"] = shot
            if phase == "?":
                self.shots["blink torn"] = shot
        self.shots.setdefault("blink", shots[-1])
        self.shots.setdefault("blink hidden", shots[-1])
        if os.environ.get("MATRIX_DEBUG"):
            print(self.kind.name, "blink phases", "".join({"on": "+", "off": "-"}.get(p, p) for p in phases), file=sys.stderr)
        # A sample read while the terminal drew the change may hold both.
        torn = sum(1 for p in phases if p == "?")
        edges = sum(1 for a, b in zip(phases, phases[1:]) if a != b and "?" not in (a, b))
        if "on" not in phases or "off" not in phases:
            self.row["blink"] = f"only {'visible' if 'on' in phases else 'hidden' if 'off' in phases else 'neither'}"
        elif torn > len(phases) // 5:
            self.row["blink"] = f"{torn} of {len(phases)} screenshots neither phase"
        elif edges < 3:
            self.row["blink"] = f"{edges} changes of phase in 1.6 s"
        else:
            self.row["blink"] = "exact"

    def check_window(self, raw, window):
        g = self.grid
        top, bottom, left, right = check_show.WINDOW
        notice_row, notice_first, notice_last = check_show.NOTICE
        faults = []
        before, after = self.cells(raw), self.cells(window)
        red = g.centre(self.shots["colours"], 4, 60)
        for r in range(25):
            for c in range(80):
                inside = top <= r <= bottom and left <= c <= right
                notice = r == notice_row and notice_first <= c <= notice_last
                if notice:
                    continue
                if inside:
                    x, y, _, _ = g.box(r, c)
                    if window.getpixel((x, y)) != red:
                        faults.append(f"window cell {r},{c} not on red")
                elif before[r][c] != after[r][c] and (r, c) not in ((0, 0), (notice_row + 1, 0)):
                    faults.append(f"raw cell {r},{c} changed")
        if all(before[notice_row][c] == after[notice_row][c] for c in range(notice_first, notice_last + 1)):
            faults.append("no notice on row 23")
        return "" if not faults else "; window over raw: " + ", ".join(faults[:3])

    def cursor_during(self, shots):
        """The cursor's look on the banner, where it stands at the home cell."""
        g = self.grid
        plain = g.cell(shots[0], 12, 40).tobytes()
        blue = g.centre(shots[0], 12, 40)
        looks = []
        for shot in shots:
            cell = g.cell(shot, 0, 0)
            looks.append(frozenset(screen_shots.ink(cell, blue)) if cell.tobytes() != plain else frozenset())
        others = [(r, c) for r, row in enumerate(self.cells(shots[-1])) for c, cell in enumerate(row)
                  if cell != plain and (r, c) != (0, 0)]
        shape = describe_cursor([l for l in looks if l], g.width, g.height)
        blinking = any(looks) and not all(looks)
        seen = "not shown" if not any(looks) else ("blinking " if blinking else "steady ") + shape
        if others:
            seen += f", {len(others)} other cells not blue"
        return seen

    def check_end(self, shots):
        # Read once the terminal has drawn all that the player wrote.
        g = self.grid
        reference = self.reference
        ref_bg = screen_shots.most_common(g.screen(reference))
        ref_plain = g.cell(reference, 24, 79).tobytes()
        # The terminal's own cursor, where its shell left it before the player.
        own = [g.cell(s, 1, 0).tobytes() for s in [reference] + self.ref_samples() if
               g.cell(s, 1, 0).tobytes() != ref_plain]
        self.shots["end"] = shots[-1]
        faults = []
        used = set()
        every = [self.cells(shot) for shot in shots]
        for cells in every:
            used |= {(r, c) for r in range(25) for c in range(80) if cells[r][c] != ref_plain}
        cursor_cells = [(r, c) for r, c in used if any(cells[r][c] in own for cells in every)]
        text_rows = sorted({r for r, c in used if (r, c) not in cursor_cells})
        if not own:
            self.cursor_after = "the terminal shows no cursor of its own"
        elif cursor_cells:
            self.cursor_after = "its own"
        else:
            self.cursor_after = "not its own shape"
        if len(text_rows) != 1:
            faults.append(f"text on rows {','.join(str(r + 1) for r in text_rows) or 'none'}")
        if screen_shots.most_common(g.screen(shots[-1])) != ref_bg:
            faults.append("the background is not the terminal's own")
        self.row["end"] = "exact" if not faults else "; ".join(faults)

    def ref_samples(self):
        return self.reference_samples

    def close(self):
        for command in self.kind.cleanup:
            subprocess.run([a.replace("FOLDER", self.folder) for a in command], stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=10)
        if self.process and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, 15)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait()
        if self.display:
            self.display.close()
        if not self.keep:
            shutil.rmtree(self.folder, ignore_errors=True)


def describe_cursor(looks, width, height):
    if not looks:
        return "not shown"
    union = set().union(*looks)
    xs, ys = {x for x, _ in union}, {y for _, y in union}
    rows, columns = max(ys) - min(ys) + 1, max(xs) - min(xs) + 1
    if min(ys) >= height * 0.6 and columns >= width * 0.7:
        return "underline"
    if columns <= max(2, width * 0.3) and rows >= height * 0.6:
        return "bar"
    if rows >= height * 0.7 and columns >= width * 0.7:
        filled = len(union) >= 0.6 * rows * columns
        return "block" if filled else "hollow block"
    return f"a shape of {columns}x{rows} pixels"


def inside_script(show, settings):
    # Written to the terminal before the player: a character of plane 16 and
    # one of the private use area, which no font draws, then a line end, so
    # that the terminal's missing-glyph look and its own cursor are on screen.
    q = "'" + show.replace("'", "'\\''") + "'"
    exports = "".join(f"export {k}={v}\n" for k, v in settings.items())
    return f"""cd {q} || exit 1
{exports}printf '%s\\n' "${{TERM-}}" > term
printf '%s\\n' "${{COLORTERM-}}" > colorterm
(tput colors 2>/dev/null || echo none) > colors
printf '\\033[H\\033[2J\\364\\217\\277\\275 \\356\\200\\200\\r\\n'
: > ready
while [ ! -e go ]; do sleep 0.05; done
./Demo.exe
echo $? > status
exec sleep 3600
"""


def check_show_settings(build, show):
    out = subprocess.run([os.path.join(build, "slidekit"), "settings", show], capture_output=True, text=True)
    if "TIMEOUT 999" not in out.stdout:
        raise RuntimeError("the check show's settings did not take: " + out.stdout + out.stderr)


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def run_one(kind, build, keep):
    missing = kind.missing()
    if missing:
        return {"terminal": kind.name, "missing": missing}, {}
    run = None
    try:
        run = Run(kind, build, keep)
        run.start()
        run.reference_samples = run.samples(0.8, 0.1)
        run.play()
        return run.row, run.shots
    except Failed as failure:
        row = run.row if run else {"terminal": kind.name}
        row["failed"] = str(failure)
        return row, run.shots if run else {}
    finally:
        if run:
            if keep:
                for name, shot in run.shots.items():
                    shot.save(os.path.join(run.folder, name.replace(" ", "-") + ".png"))
                print(f"{kind.name}: kept {run.folder}", file=sys.stderr)
            run.close()


COLUMNS = [("terminal", "terminal"), ("version", "version"), ("TERM", "TERM"), ("depth", "colour depth found"),
           ("colours", "colours"), ("glyphs", "glyphs"), ("blink", "blink"), ("keys", "keys"),
           ("cursor", "cursor"), ("end", "end state"), ("verdict", "verdict")]
CHECKED = ["colours", "glyphs", "blink", "keys", "cursor", "end"]


def verdict(row, kind):
    """What keeps the row from being exact: nothing, or its columns that are
    neither exact nor the terminal's own named limit."""
    if "missing" in row or "failed" in row:
        return ["not run"]
    return [k for k in CHECKED if row.get(k) != "exact" and not (k in kind.limits and within(row[k], kind.limits[k][0]))]


def within(text, limit):
    """The measured text is the limit, with at most its figures in brackets after it."""
    rest = text[len(limit):]
    return text.startswith(limit) and (not rest or rest.startswith(" (") and ";" not in rest)


def table(rows, kinds):
    lines = ["| " + " | ".join(title for _, title in COLUMNS) + " |",
             "|" + "---|" * len(COLUMNS)]
    notes = []
    shared = {}  # a note, and the terminals it is said of
    for row, kind in zip(rows, kinds):
        if "missing" in row:
            notes.append(f"- **{row['terminal']}**: not run: {row['missing']}")
            continue
        if "failed" in row:
            notes.append(f"- **{row['terminal']}**: {row['failed']}")
        for n in kind.notes:
            shared.setdefault(n, []).append(row["terminal"])
        cells = [str(row.get(k, "")).replace("|", "\\|") or "–" for k, _ in COLUMNS]
        lines.append("| " + " | ".join(cells) + " |")
    notes += [f"- **{' / '.join(names)}**: {n}" for n, names in shared.items()]
    return lines, notes


def contact_sheet(results, path):
    from PIL import Image, ImageDraw
    order = ["banner", "colours", "glyphs", "blink", "blink hidden", "window", "help", "end"]
    thumbs = []
    for row, shots in results:
        if not shots:
            continue
        run_grid = None
        for name in order:
            if name in shots and shots.get("banner") is not None:
                box = screen_shots.blue_box(shots["banner"])
                if box:
                    run_grid = screen_shots.Grid(box)
                break
        pictures = []
        for name in order:
            if name not in shots:
                continue
            picture = run_grid.screen(shots[name], 4) if run_grid and run_grid.exact else shots[name]
            picture.thumbnail((240, 150))
            pictures.append((name, picture))
        thumbs.append((row["terminal"], pictures))
    if not thumbs:
        return
    cell_w, cell_h, label_w = 246, 170, 110
    sheet = Image.new("RGB", (label_w + cell_w * len(order), cell_h * len(thumbs)), (40, 40, 40))
    draw = ImageDraw.Draw(sheet)
    for i, (name, pictures) in enumerate(thumbs):
        for k, line in enumerate(textwrap.wrap(name, 16)):
            draw.text((6, i * cell_h + 50 + 12 * k), line, fill=(255, 255, 255))
        for name_, picture in pictures:
            j = order.index(name_)
            sheet.paste(picture, (label_w + j * cell_w, i * cell_h + 4))
            draw.text((label_w + j * cell_w, i * cell_h + 156), name_, fill=(200, 200, 200))
    sheet.quantize(256).save(path, optimize=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the build folder, with Demo.exe and slidekit")
    parser.add_argument("--out", help="where terminals.md and terminals.png go")
    parser.add_argument("--check", action="store_true", help="fail unless every row is exact")
    parser.add_argument("--light", action="store_true", help="the terminals CI runs")
    parser.add_argument("--keep", action="store_true", help="keep each run's folder")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    kinds = terminals.light() if args.light else terminals.select(args.names)
    if args.check:
        missing = [f"{s.name} ({s.missing()})" for s in kinds if s.missing()]
        if missing:
            print("missing: " + ", ".join(missing), file=sys.stderr)
            if os.environ.get("CI") == "true":
                return 1
            return 77
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        results = list(pool.map(lambda s: run_one(s, args.build, args.keep), kinds))
    rows = [r for r, _ in results]
    faults = {kind.name: verdict(row, kind) for row, kind in zip(rows, kinds)}
    for row, kind in zip(rows, kinds):
        limited = [k for k in CHECKED if row.get(k, "exact") != "exact" and k not in faults[kind.name]]
        row["verdict"] = ("differs: " + ", ".join(faults[kind.name]) if faults[kind.name] else
                          "exact but for limits of the terminal: " + ", ".join(limited) if limited else "exact")
    for row, kind in zip(rows, kinds):
        for k, (_, why) in kind.limits.items():
            if row.get(k, "exact") != "exact" and within(row[k], kind.limits[k][0]):
                row[k] += f" ({why})"
    lines, notes = table(rows, kinds)
    for row, kind in zip(rows, kinds):
        said = "as expected" if not faults[kind.name] else "DIFFERS in " + ", ".join(faults[kind.name])
        print(f"{row['terminal']}: {said}: " + "; ".join(f"{k}={row[k]}" for k in row
                                                         if k not in ("terminal", "verdict")))
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        with open(os.path.join(args.out, "terminals.md"), "w") as f:
            f.write(document(lines, notes))
        contact_sheet(results, os.path.join(args.out, "terminals.png"))
    if args.check and any(faults.values()):
        return 1
    return 0


def document(lines, notes):
    today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
    return "\n".join([
        "# The player in real terminals",
        "",
        f"Measured on {today} by `scripts/terminal-matrix.sh`, from screenshots of each terminal in an Xvfb of "
        "its own, with its default settings and the `TERM` it sets, in a fresh `HOME` and the C.UTF-8 locale "
        "(a row named with a setting has that setting too). A column says `exact`, or what differs; a limit of "
        "the terminal itself is named in brackets, and the README's terminal notes say what to set. The "
        "`TerminalMatrix.*` tests run xterm, rxvt-unicode, st and mlterm; the others were installed by hand.",
        "",
        "Each terminal plays a show of six screens: a blue banner (where the cells are, and the cursor), the 16 "
        "colours as foregrounds and the 8 backgrounds with the 128 pairs, the 256 glyphs, blinking text beside "
        "its steady twin, a raw screen and a window file over it. The keys are typed with xdotool: an ordinary "
        "key, PgUp, Home, Space then Home (dropped), F1 then a key, Esc; each is checked by the screen it leads "
        "to. At the end only the report may be left, in the terminal's own colours and cursor.",
        "",
        *lines,
        "",
        *notes,
        "",
        "![The screenshots of each terminal](terminals.png)",
        "",
    ])


if __name__ == "__main__":
    sys.exit(main())
