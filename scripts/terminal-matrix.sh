#!/usr/bin/env bash
# Plays a show made for the check in each installed terminal emulator, each in
# an Xvfb of its own, types the player's keys with xdotool and measures the
# screenshots: colours, glyphs, blink, keys, cursor, the end. Writes the dated
# table docs/terminals.md and the contact sheet docs/terminals.png.
#   scripts/terminal-matrix.sh [TERMINAL...]        every terminal, or those named
#   scripts/terminal-matrix.sh --light              those CI runs (xterm, rxvt-unicode, st, mlterm)
#   scripts/terminal-matrix.sh --check --out DIR    fails unless each row is exact or a named limit
# --build DIR (default build/) is where Demo.exe and slidekit are; --keep keeps
# each terminal's folder and screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Debian's Python, where its Pillow is.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
args=("$@")
case " $* " in *" --build "*) ;; *) args=(--build "$root/build" "${args[@]}") ;; esac
case " $* " in *" --out "* | *" --check "*) ;; *) args=(--out "$root/docs" "${args[@]}") ;; esac
missing=()
for p in Xvfb xdotool; do command -v "$p" >/dev/null || missing+=("$p"); done
"$python" -c 'import PIL' 2>/dev/null || missing+=("python3-pil")
if [ ${#missing[@]} -gt 0 ]; then
  echo "terminal-matrix: missing ${missing[*]} (scripts/install-deps.sh --test)" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
exec "$python" "$root/tests/terminals/terminal_matrix.py" "${args[@]}"
