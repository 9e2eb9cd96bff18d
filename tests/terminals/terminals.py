"""The terminal emulators of the matrix: how each is started at 80x25 with a
command, how it tells its version, and the Debian package that brings it.

Only the size is given on each command line (the show needs 80x25, and most
terminals open at 80x24); every other setting is the terminal's own.
"""

import os
import shutil
import subprocess
import tempfile
import time


class Terminal:
    def __init__(self, name, package, program, command, version, environment=None, light=False, needs=(),
                 limits=None, inside=None, resize=False, cleanup=None, files=None, notes=()):
        self.name = name
        self.package = package
        self.program = program
        self._command = command
        self._version = version
        self.environment = environment or {}
        self.light = light
        self.needs = needs  # other programs it runs: (program, package)
        # column: (how the measured text begins, the terminal's own limit it is)
        self.limits = limits or {}
        # variables set in the terminal's shell before the player starts
        self.inside = inside or {}
        # no size on its command line: its window is made larger than 80x25
        self.resize = resize
        # what ends the servers it leaves behind (tmux, screen)
        self.cleanup = cleanup or []
        # its settings files, by their place in HOME (the one setting a note names)
        self.files = files or {}
        # what the table's notes say of it: its limits, and what to set
        self.notes = list(notes)

    def command(self, script):
        # SCRIPT: what the terminal runs; FOLDER: the run's own folder, beside it
        folder = os.path.dirname(script)
        return [a.replace("SCRIPT", script).replace("FOLDER", folder) for a in self._command]

    def missing(self):
        """Why it cannot be run here; empty when it can."""
        absent = [(p, pkg) for p, pkg in [(self.program, self.package), *self.needs] if not shutil.which(p)]
        return ", ".join(f"{p} is not installed (Debian package {pkg})" for p, pkg in absent)

    def version(self):
        try:
            out = subprocess.run(self._version, capture_output=True, text=True, timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            return "?"
        text = (out.stdout + out.stderr).strip().splitlines()
        return text[0].strip() if text else "?"


class WaylandTerminal(Terminal):
    """A terminal of Wayland only, under weston's headless back end: it is
    started there to see whether it runs at all; the matrix has no Wayland
    path for keys and screenshots, so it is never played."""

    def missing(self):
        absent = super().missing()
        if absent:
            return absent
        runtime = tempfile.mkdtemp(prefix="matrix-wayland-")
        os.chmod(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="matrix-wayland", HOME=runtime)
        env.pop("DISPLAY", None)
        weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=matrix-wayland",
                                   "--use-pixman", "--width=1280", "--height=1024"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            deadline = time.monotonic() + 10
            while not os.path.exists(os.path.join(runtime, "matrix-wayland")) and time.monotonic() < deadline:
                time.sleep(0.05)
            if weston.poll() is not None or not os.path.exists(os.path.join(runtime, "matrix-wayland")):
                return "weston's headless back end did not start"
            script = os.path.join(runtime, "wait.sh")
            with open(script, "w") as f:
                f.write("sleep 30\n")
            try:
                run = subprocess.run(self.command(script), env=env, capture_output=True, text=True, timeout=10)
                said = [l.strip() for l in (run.stdout + run.stderr).splitlines() if "err" in l.lower()]
                how = f"ended at once with status {run.returncode}" + (f": {said[0]}" if said else "")
            except subprocess.TimeoutExpired:
                how = "ran"
            return (f"started under weston's headless back end it {how}; that back end has no input seat, and "
                    "xdotool and the Xvfb screenshots reach no Wayland window, so the show cannot be played there")
        finally:
            weston.terminate()
            weston.wait()
            shutil.rmtree(runtime, ignore_errors=True)


def _package_version(package):
    return ["dpkg-query", "-W", "-f=${Version}", package]


SOFTWARE_GL = {"LIBGL_ALWAYS_SOFTWARE": "1"}

# Limits of the terminals themselves, named in the README's terminal notes.
TRUE_COLOUR_UNSAID = ("nearest of 256", "it shows 24-bit colour but does not say so: COLORTERM=truecolor "
                      "in its shell gives the exact palette")

ALL = [
    Terminal("xterm", "xterm", "xterm", ["xterm", "-geometry", "80x25", "-e", "sh", "SCRIPT"],
             ["xterm", "-version"], light=True),
    Terminal("rxvt-unicode", "rxvt-unicode", "urxvt", ["urxvt", "-geometry", "80x25", "-e", "sh", "SCRIPT"],
             _package_version("rxvt-unicode"), light=True, limits={"colours": TRUE_COLOUR_UNSAID}),
    Terminal("st", "stterm", "stterm", ["stterm", "-g", "80x25", "-e", "sh", "SCRIPT"],
             _package_version("stterm"), light=True,
             limits={"colours": TRUE_COLOUR_UNSAID,
                     "cursor": ("steady underline; after the show its own",
                                "st draws a blinking cursor steady while no cell blinks")}),
    Terminal("mlterm", "mlterm", "mlterm", ["mlterm", "-g", "80x25", "-e", "sh", "SCRIPT"],
             _package_version("mlterm"), light=True,
             limits={"colours": ("nearest of 256", "TERM=mlterm, whose entry has 8 colours, and mlterm answers the "
                                 "colour question with a palette colour for the 24-bit one it was given")}),
]

# The README's note on COLORTERM, checked: each of those three with it set.
ALL += [Terminal(f"{t.name} with COLORTERM=truecolor", t.package, t.program, t._command, t._version,
                 limits={k: v for k, v in t.limits.items() if k != "colours"}, inside={"COLORTERM": "truecolor"})
        for t in list(ALL) if "colours" in t.limits]
ALL[-1].notes = ["mlterm 3.9 shows 24-bit colour, but drops a rendition of more than 10 parameters, as a reset with "
                 "two 24-bit colours is (`ESC [ 0;38;2;r;g;b;48;2;r;g;b m`): the blue banner's clear never took its "
                 "colour; and a 24-bit colour near one of its palette shows as that one (the PC's blue 0,0,170 "
                 "as 0,0,175), so COLORTERM=truecolor is no help in it"]

# Servers of screen of the run's own, by a name no other run uses (tmux's
# socket is in the run's folder).
_SERVER = "slidaroo-matrix-" + str(os.getpid())

VTE_FONT = ("the default font, DejaVu Sans Mono at the terminal's default size, draws \u2022 (byte 07) and \u2219 (F9) "
            "alike; in xfce4-terminal Liberation Mono 10 and Noto Sans Mono 10 drew \u2219 (F9) and \u00b7 (FA) "
            "alike instead")
FONT_ALIKE = ("drawn alike: 07=F9", "its font's")
XFCE = ["xfce4-terminal", "--disable-server", "--geometry=80x25", "-x", "sh", "SCRIPT"]
ZUTTY = ["zutty", "-geometry", "80x25", "-e", "sh", "SCRIPT"]
ALL += [
    Terminal("xfce4-terminal", "xfce4-terminal", "xfce4-terminal", XFCE, _package_version("xfce4-terminal"),
             notes=["F1 opens the terminal's own help, a dialog that takes the focus (so Esc never reached the "
                    "show either); its setting ShortcutsNoHelpkey (Preferences, Advanced: no shortcut key for the "
                    "help window) hands F1 to the show, as its row with the setting shows", VTE_FONT]),
    Terminal("lxterminal", "lxterminal", "lxterminal", ["lxterminal", "--geometry=80x25", "-e", "sh SCRIPT"],
             _package_version("lxterminal"), notes=[VTE_FONT]),
    Terminal("gnome-terminal", "gnome-terminal", "gnome-terminal",
             ["dbus-run-session", "--", "gnome-terminal", "--wait", "--geometry=80x25", "--", "sh", "SCRIPT"],
             _package_version("gnome-terminal"), needs=[("dbus-run-session", "dbus")],
             notes=["started in a D-Bus session of its own (dbus-run-session), where its server starts", VTE_FONT]),
    Terminal("konsole", "konsole", "konsole",
             ["konsole", "--nofork", "-p", "TerminalColumns=80", "-p", "TerminalRows=25", "-e", "sh", "SCRIPT"],
             _package_version("konsole")),
    Terminal("qterminal", "qterminal", "qterminal", ["qterminal", "-e", "sh SCRIPT"],
             _package_version("qterminal"), resize=True,
             notes=["it takes no size on its command line: its window was made 1100x800 pixels, and the show "
                    "drew in its top-left 80x25 cells"]),
    Terminal("kitty", "kitty", "kitty",
             ["kitty", "-o", "initial_window_width=80c", "-o", "initial_window_height=25c", "sh", "SCRIPT"],
             _package_version("kitty"), environment=SOFTWARE_GL, notes=["OpenGL through Mesa's software renderer"]),
    Terminal("alacritty", "alacritty", "alacritty",
             ["alacritty", "-o", "window.dimensions.columns=80", "-o", "window.dimensions.lines=25",
              "-e", "sh", "SCRIPT"], _package_version("alacritty"), environment=SOFTWARE_GL,
             notes=["OpenGL through Mesa's software renderer; it blinks its cursor only for a few seconds after "
                    "the last key (the cursor is measured after a Shift)"]),
    Terminal("zutty", "zutty", "zutty", ZUTTY, _package_version("zutty"), environment=SOFTWARE_GL,
             limits={"colours": TRUE_COLOUR_UNSAID,
                     "cursor": ("steady block; after the show its own", "it keeps its block cursor")},
             notes=["OpenGL through Mesa's software renderer; its TERM, xterm-256color, has Ss, which zutty "
                    "ignores", VTE_FONT]),
    Terminal("terminology", "terminology", "terminology", ["terminology", "--geometry=80x25", "-e", "sh SCRIPT"],
             _package_version("terminology"), environment={"ELM_ACCEL": "none", "ELM_ENGINE": "software_x11"},
             notes=["EFL's software engine asked for (ELM_ACCEL=none, ELM_ENGINE=software_x11); it starts its "
                    "shell, but with neither engine does it draw anything into its window on Xvfb"]),
    WaylandTerminal("foot", "foot", "foot", ["foot", "-W", "80x25", "sh", "SCRIPT"], _package_version("foot"),
                    needs=[("weston", "weston")]),
    # In xterm: tmux with its status line (so a row more), and GNU screen.
    Terminal("tmux in xterm", "tmux", "tmux",
             ["xterm", "-geometry", "80x26", "-e", "tmux", "-S", "FOLDER/tmux", "new-session", "sh SCRIPT"],
             ["tmux", "-V"], needs=[("xterm", "xterm")], cleanup=[["tmux", "-S", "FOLDER/tmux", "kill-server"]],
             limits={"colours": ("nearest of 256", "tmux-256color has 256 colours and no COLORTERM: see its row "
                                 "with RGB")}),
    Terminal("screen in xterm", "screen", "screen",
             ["xterm", "-geometry", "80x25", "-e", "screen", "-S", _SERVER, "sh", "SCRIPT"],
             _package_version("screen"), needs=[("xterm", "xterm")],
             cleanup=[["screen", "-S", _SERVER, "-X", "quit"]],
             limits={"colours": ("nearest of 16 or fewer", "screen answers none of the colour question, so the "
                                 "show takes the 16 colours of TERM=screen; brown is the terminal's dark yellow"),
                     "cursor": ("steady block; after the show its own", "screen passes no cursor shape on, and "
                                "its entry has no Ss, so none is sent")}),
    # The settings the README's terminal notes name, checked.
    Terminal("xfce4-terminal, help key off", "xfce4-terminal", "xfce4-terminal", XFCE,
             _package_version("xfce4-terminal"), notes=[VTE_FONT],
             files={".config/xfce4/terminal/terminalrc": "[Configuration]\nShortcutsNoHelpkey=TRUE\n"}),
    Terminal("zutty with COLORTERM=truecolor", "zutty", "zutty", ZUTTY, _package_version("zutty"),
             environment=SOFTWARE_GL, inside={"COLORTERM": "truecolor"}, notes=[VTE_FONT]),
    Terminal("tmux in xterm, RGB and COLORTERM=truecolor", "tmux", "tmux",
             ["xterm", "-geometry", "80x26", "-e", "tmux", "-S", "FOLDER/tmux", "new-session", "sh SCRIPT"],
             ["tmux", "-V"], needs=[("xterm", "xterm")], cleanup=[["tmux", "-S", "FOLDER/tmux", "kill-server"]],
             files={".tmux.conf": "set -as terminal-features ',xterm*:RGB'\n"}, inside={"COLORTERM": "truecolor"},
             notes=["~/.tmux.conf: set -as terminal-features ',xterm*:RGB'; COLORTERM=truecolor in the shell"]),
    Terminal("screen in xterm-256color, term screen-256color", "screen", "screen",
             ["xterm", "-tn", "xterm-256color", "-geometry", "80x25", "-e", "screen", "-S", _SERVER + "-256", "sh",
              "SCRIPT"], _package_version("screen"), needs=[("xterm", "xterm")],
             cleanup=[["screen", "-S", _SERVER + "-256", "-X", "quit"]], files={".screenrc": "term screen-256color\n"},
             notes=["xterm -tn xterm-256color, and ~/.screenrc: term screen-256color (in a terminal whose own "
                    "TERM has 8 colours screen maps the 256 down to those 8)"]),
]


for _t in ALL:
    if VTE_FONT in _t.notes:
        _t.limits.setdefault("glyphs", FONT_ALIKE)
for _t in ALL:
    if _t.name == "zutty with COLORTERM=truecolor":
        _t.limits["cursor"] = ("steady block; after the show its own", "it keeps its block cursor")
    if _t.name.startswith("screen in xterm-256color"):
        _t.limits["cursor"] = ("steady block; after the show its own", "screen passes no cursor shape on")
        _t.limits["colours"] = ("nearest of 256", "screen has no 24-bit colour")


def light():
    return [t for t in ALL if t.light]


def select(names):
    if not names:
        return list(ALL)
    chosen = [t for t in ALL if t.name in names]
    unknown = set(names) - {t.name for t in chosen}
    if unknown:
        raise SystemExit("unknown terminals: " + ", ".join(sorted(unknown)) + "; known: " +
                         ", ".join(t.name for t in ALL))
    return chosen
