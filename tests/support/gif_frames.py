#!/usr/bin/env python3
"""Decodes an animated GIF with Pillow and prints one line per frame: its
delay in milliseconds and the CRC-32 of the frame as composed over the frames
before it (RGB, row by row). The frames whose numbers follow the file's name
are also written whole, as raw RGB, to OUT_DIR/frame-N.rgb.

Usage: gif_frames.py FILE.gif OUT_DIR [N ...]
First line: WIDTH HEIGHT LOOP FRAMES."""
import sys
import zlib

from PIL import Image


def main():
    path, out_dir = sys.argv[1], sys.argv[2]
    wanted = {int(n) for n in sys.argv[3:]}
    image = Image.open(path)
    lines = []
    index = 0
    while True:
        rgb = image.convert("RGB").tobytes()
        lines.append("%d %08x" % (image.info.get("duration", 0), zlib.crc32(rgb)))
        if index in wanted:
            with open("%s/frame-%d.rgb" % (out_dir, index), "wb") as out:
                out.write(rgb)
        index += 1
        try:
            image.seek(index)
        except EOFError:
            break
    print(image.size[0], image.size[1], image.info.get("loop", "none"), index)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
