"""The show that the terminal matrix plays: each screen made for one check.

Made with the built slidekit in a folder of its own: `slidekit new`, then each
screen composed from a source written here, then the settings set so that no
screen moves on by itself (every change of screen is a key's).
"""

import os
import subprocess

# The PC palette, attribute colour index 0-15.
PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey",
         "dark grey", "light blue", "light green", "light cyan", "light red",
         "light magenta", "yellow", "white"]

# Where each check finds its cells (0-based rows and columns of the screen).
GLYPH_ROW, GLYPH_COLUMN = 4, 24          # 16 rows of 16, a blank between neighbours
BLINK_ROWS = (4, 6, 8)                   # blinking text; its steady twin two rows below
BLINK_TEXT = "BLINK \u2588\u2593 blink"
BLINK_ATTRS = (0x8F, 0xCE, 0x9A)         # white on black, yellow on red, light green on blue
WINDOW = (11, 20, 20, 79)                # rows 11-20, columns 20-79 of the 2408-byte window
NOTICE = (22, 12, 68)                    # row 23, columns 13-69, 1-based


def _keys(pairs):
    return "".join(f"key {k} {a:02X}\n" for k, a in pairs)


def banner_source():
    # Blue from corner to corner: the screen's place and its cells' size are
    # read off it, and the cursor is the one thing on it that is not blue.
    return "format 4000\nfill b\n" + _keys([("b", 0x10)])


def colours_source():
    # Rows 0-15: a full block in foreground r over columns 0-39, and a blank
    # on background r % 8 over columns 40-79; rows 16-23: the 128 pairs.
    keys = [(f"{r:X}", r) for r in range(16)] + [(chr(ord("g") + r), r << 4 | 7) for r in range(8)]
    text = "\n".join("\u2588" * 40 for _ in range(16))
    colours = "\n".join(f"{r:X}" * 40 + chr(ord("g") + r % 8) * 40 for r in range(16))
    return ("format 4000\n" + _keys(keys) + "text\n" + text + "\nend\ncolours\n" + colours +
            "\nend\npairs 16 0\n")


def glyphs_source():
    return f"format 4000\nglyphs {GLYPH_ROW} {GLYPH_COLUMN}\n"


def blink_source():
    keys = []
    lines = [""] * 25
    colours = [""] * 25
    for i, (row, attr) in enumerate(zip(BLINK_ROWS, BLINK_ATTRS)):
        blink, steady = chr(ord("a") + i), chr(ord("A") + i)
        keys += [(blink, attr), (steady, attr & 0x7F)]
        for r, k in ((row, blink), (row + 8, steady)):
            lines[r] = " " * 10 + BLINK_TEXT
            colours[r] = "." * 10 + k * len(BLINK_TEXT) + "."
    keys.append((".", 0x07))
    return ("format 4000\nfill .\n" + _keys(keys) + "text\n" + "\n".join(lines) + "\nend\ncolours\n" +
            "\n".join(colours) + "\nend\n")


def raw_source():
    # Yellow on blue text on every row, so that what the window covers and
    # what it leaves are both to be seen.
    text = "\n".join((f"raw {r:02d} " * 10)[:80] for r in range(25))
    return "format 4000\nfill y\n" + _keys([("y", 0x1E)]) + "text\n" + text + "\nend\n"


def window_source():
    top, bottom, left, right = WINDOW
    width = right - left + 1
    text = "\n".join((" WINDOW" * 10)[:width] for _ in range(bottom - top + 1))
    return "format 2408\nfill w\n" + _keys([("w", 0x4F)]) + "text\n" + text + "\nend\n"


# Banner, then s0 ... s4; the order the keys walk them.
SCREENS = [("Banner", banner_source), ("s0", colours_source), ("s1", glyphs_source),
           ("s2", blink_source), ("s3", raw_source), ("s4", window_source)]


def make_show(slidekit, folder):
    """Makes the show in `folder` (which must not exist yet) and returns it."""
    subprocess.run([slidekit, "new", folder], check=True, stdout=subprocess.DEVNULL)
    for name in ("Banner", "s0", "s1"):
        os.remove(os.path.join(folder, name + ".scp"))
    for name, source in SCREENS:
        path = os.path.join(folder, name + ".screen")
        with open(path, "w", encoding="utf-8") as f:
            f.write(source())
        subprocess.run([slidekit, "compose", path, "-o", os.path.join(folder, name + ".scp")], check=True)
    subprocess.run([slidekit, "settings", folder, "TIMEOUT", "999", "SCREENS", str(len(SCREENS) - 2)],
                   check=True, stdout=subprocess.DEVNULL)
    return folder
