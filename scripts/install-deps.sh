#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make   # the build
  binutils                                # objcopy: the debug information apart from Demo.exe
  python3                                 # the layering check of the includes
  libncurses-dev                          # terminfo (libtinfo): colours and key strings of the terminal
  libgtest-dev                            # GoogleTest
  googletest                              # GoogleTest's sources, built in the libc++ build
  libvterm-dev                            # a real terminal emulator: slidekit record and grab read screens with it, the tests render into it
  libpng-dev                              # PNG pictures of screens in the companion tool
  zlib1g-dev                              # the gzip-compressed console font of those pictures
  console-data                            # the 8x16 VGA console font for those pictures
  clang libclang-rt-14-dev                # libFuzzer and the sanitizers for fuzzing; the libc++ build
  libc++-dev libc++abi-dev                # clang's standard library, for the build that checks the code is standard C++
  tmux                                    # slidekit grab reads its panes; the tests run their own server
  valgrind                                # instruction counts in the benchmarks
  libgif-dev                              # the animated GIF of a show (slidekit gif)
  chromium chromium-driver python3-selenium  # a real browser that the tests play a show's web page in
  asciinema                               # a real player of terminal recordings, for the tests of slidekit cast
  python3-pil                             # decoding the animated GIF frame by frame in its test
  libsdl2-dev                             # the window back end (a window of its own where no terminal is)
  libx11-dev                              # the window tests read the window's pixels back and close it
  xvfb                                    # a display server of its own for the window tests
  xdotool                                 # keys typed into the window in its tests
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Please install these Debian packages as root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
