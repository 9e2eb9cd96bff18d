"""A display server of the matrix's own and the pictures read off it.

Xvfb keeps its screen in a file (-fbdir) in the XWD layout, so a screenshot is
a read of that file: no other program, and fast enough to sample a blink.
The screen is split into the terminal's cells once the banner, blue from
corner to corner, shows where they are.
"""

import os
import select
import struct
import subprocess
import tempfile
import time

from PIL import Image, ImageChops


SCREEN = (1280, 1024)


class Display:
    """Xvfb on a free display number, with its screen in a file."""

    def __init__(self, width=SCREEN[0], height=SCREEN[1]):
        self.folder = tempfile.mkdtemp(prefix="matrix-fb-")
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24", "-fbdir", self.folder,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read, "rb", buffering=0) as r:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                if not select.select([r], [], [], max(0.0, deadline - time.monotonic()))[0]:
                    break
                chunk = r.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.path = os.path.join(self.folder, "Xvfb_screen0")

    def capture(self):
        with open(self.path, "rb") as f:
            data = f.read()
        h = struct.unpack(">25I", data[:100])
        header, width, height, order, bytes_per_line, ncolours = h[0], h[4], h[5], h[7], h[12], h[19]
        start = header + ncolours * 12
        return Image.frombuffer("RGB", (width, height), data[start:start + bytes_per_line * height], "raw",
                                "BGRX" if order == 0 else "XRGB", bytes_per_line, 1).copy()

    def close(self):
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        os.rmdir(self.folder)


def _mask(band, test):
    return band.point(lambda v: 255 if test(v) else 0)


def blue_box(image):
    """The box of the PC's blue (or the nearest a terminal shows of it)."""
    r, g, b = image.split()
    mask = ImageChops.multiply(ImageChops.multiply(_mask(r, lambda v: v < 80), _mask(g, lambda v: v < 80)),
                               _mask(b, lambda v: v >= 120))
    return mask.getbbox()


class Grid:
    """The terminal's 80x25 cells on the screen."""

    def __init__(self, box):
        left, top, right, bottom = box
        self.left, self.top = left, top
        self.width, self.height = (right - left) // 80, (bottom - top) // 25
        self.exact = (right - left) % 80 == 0 and (bottom - top) % 25 == 0 and self.width > 0

    def box(self, row, column, rows=1, columns=1):
        x, y = self.left + column * self.width, self.top + row * self.height
        return (x, y, x + columns * self.width, y + rows * self.height)

    def cell(self, image, row, column):
        return image.crop(self.box(row, column))

    def cells(self, image):
        """Every cell's pixels as bytes, row by row."""
        screen = image.crop(self.box(0, 0, 25, 80))
        return [[screen.crop((c * self.width, r * self.height, (c + 1) * self.width, (r + 1) * self.height))
                 .tobytes() for c in range(80)] for r in range(25)]

    def centre(self, image, row, column):
        x, y, _, _ = self.box(row, column)
        return image.getpixel((x + self.width // 2, y + self.height // 2))

    def screen(self, image, margin=0):
        left, top, right, bottom = self.box(0, 0, 25, 80)
        return image.crop((max(0, left - margin), max(0, top - margin), right + margin, bottom + margin))


def differing(cells, other):
    """The (row, column) of the cells that differ between two pictures' cells."""
    return [(r, c) for r in range(25) for c in range(80) if cells[r][c] != other[r][c]]


def ink(cell, background):
    """The cell's pixels that are not the background, as a set of (x, y)."""
    width = cell.size[0]
    return {(i % width, i // width) for i, p in enumerate(cell.getdata()) if p != background}


def most_common(cell):
    return max(cell.getcolors(cell.size[0] * cell.size[1]))[1]
