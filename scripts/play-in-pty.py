#!/usr/bin/env python3
"""Plays the show in a folder to its end in a pseudo-terminal, as a user would.

Usage: play-in-pty.py SHOW_DIR REPORT

Runs SHOW_DIR/Demo.exe in SHOW_DIR on an 80x25 pseudo-terminal (TERM
xterm-256color), presses an ordinary key each time a screen has been drawn
and the output has gone quiet, so that the banner and every numbered screen
come in turn, and succeeds when the player has written REPORT (its end-of-run
report, e.g. "Slidaroo 1.00 completed successfully.") and ended with status 0.
Exit status: 0 played through, 1 otherwise (with what the screen last showed).
"""
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time

ROWS, COLUMNS = 25, 80
# A key comes when the screen has been drawn: the output has stopped for a
# moment, or (on a screen that blinks, redrawn as it does) a while has passed
# since the last key.
QUIET_SECONDS = 0.3
BUSY_SECONDS = 1.0
LIMIT_SECONDS = 60
MAX_KEYS = 64
# Escape sequences (CSI with its parameters, OSC up to its end, two-byte
# escapes) taken out of the output before the report is looked for in it.
ESCAPES = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[()][0-9A-Za-z]|\x1b[@-_]")
WHITESPACE = re.compile(r"\s+")


def printed(output):
    """The characters the player printed, in order, without escape sequences
    and without blanks (which it may leave to cursor moves instead)."""
    return WHITESPACE.sub("", ESCAPES.sub(b"", output).decode("utf-8", "replace"))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    show, report = sys.argv[1], sys.argv[2]
    wanted = WHITESPACE.sub("", report)
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        os.chdir(show)
        env = dict(os.environ, TERM="xterm-256color")
        for name in ("COLORTERM", "NO_COLOR", "DISPLAY", "WAYLAND_DISPLAY", "SLIDAROO_WINDOW"):
            env.pop(name, None)
        os.execve("./Demo.exe", ["./Demo.exe"], env)

    output = b""
    keys = 0
    status = None
    start = last_output = last_key = time.monotonic()
    drawn_since_key = False
    while time.monotonic() - start < LIMIT_SECONDS:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # EIO: the player has ended and closed the terminal
                chunk = b""
            if not chunk:
                break
            output += chunk
            last_output = time.monotonic()
            drawn_since_key = True
            continue
        finished, code = os.waitpid(pid, os.WNOHANG)
        if finished:
            status = code
            break
        now = time.monotonic()
        if wanted not in printed(output) and drawn_since_key and (now - last_output > QUIET_SECONDS or now - last_key > BUSY_SECONDS):
            if keys == MAX_KEYS:
                break
            os.write(master, b"n")  # an ordinary key: the next screen at once
            keys += 1
            last_key = now
            drawn_since_key = False
    if status is None:
        deadline = time.monotonic() + 5
        while status is None and time.monotonic() < deadline:
            finished, code = os.waitpid(pid, os.WNOHANG)
            if finished:
                status = code
            else:
                time.sleep(0.05)
    if status is None:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    os.close(master)

    exit_code = os.waitstatus_to_exitcode(status) if status is not None else None
    if wanted in printed(output) and exit_code == 0:
        print(f"play-in-pty: {show}: {keys} keys, then \"{report}\" and status 0")
        return 0
    tail = printed(output)[-200:]
    print(f"play-in-pty: {show}: no \"{report}\" with status 0 after {keys} keys "
          f"(status {exit_code}); the output ended with: {tail}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
