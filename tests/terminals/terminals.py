"""The terminal emulators of the matrix: how each is started at 80x25 with a
command, how it tells its version, and the Debian package that brings it.

Only the size is given on each command line (the show needs 80x25, and most
terminals open at 80x24); every other setting is the terminal's own.
"""

import shutil
import subprocess


class Terminal:
    def __init__(self, name, package, program, command, version, environment=None, light=False, needs=(),
                 limits=None, inside=None):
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

    def command(self, script):
        return [a.replace("SCRIPT", script) for a in self._command]

    def missing(self):
        absent = [(p, pkg) for p, pkg in [(self.program, self.package), *self.needs] if not shutil.which(p)]
        return ", ".join(f"{p} is not installed (Debian package {pkg})" for p, pkg in absent)

    def version(self):
        try:
            out = subprocess.run(self._version, capture_output=True, text=True, timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            return "?"
        text = (out.stdout + out.stderr).strip().splitlines()
        return text[0].strip() if text else "?"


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
             _package_version("mlterm"), light=True, limits={"colours": TRUE_COLOUR_UNSAID}),
]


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
