#!/usr/bin/env bash
# Installs the Debian packages of one or more sets, those that are missing:
#   --run      building the player and the tool, and playing a show (the default)
#   --test     the tests, the benchmarks and the fuzzing, with what --run installs
#   --package  the Debian package, with what --run installs
# `--list` prints the packages of the sets given, one a line, and installs nothing.
set -euo pipefail

# Building and playing: what a build with -DSLIDAROO_TESTS=OFF -DSLIDAROO_BENCH=OFF needs.
run=(
  g++ cmake ninja-build pkg-config make   # the build (ninja for the scripts, make for a plain cmake)
  binutils                                # objcopy: the debug information apart from Demo.exe
  scdoc                                   # the manual pages, made into roff at build time
  libncurses-dev                          # terminfo (libtinfo): colours and key strings of the terminal
  libsdl2-dev                             # the window back end (a window of its own where no terminal is)
  libdecor-0-plugin-1-cairo               # on Wayland, the window's frame: a title bar and its close button
  console-data                            # the 8x16 VGA console font, built into the window and drawn in pictures
  libvterm-dev                            # a real terminal emulator: slidekit record and grab read screens with it
  libpng-dev                              # PNG pictures of screens in the companion tool
  zlib1g-dev                              # the gzip-compressed console font of those pictures
  libgif-dev                              # the animated GIF of a show (slidekit gif)
  libavcodec-dev libavformat-dev          # the video of a show (slidekit video): its encoders (VP9, H.264) and containers (WebM, MP4)
  libswscale-dev libavutil-dev            # the same: the pictures' RGB into the encoders' planes, and FFmpeg's frames and options
)

# The tests, the benchmarks and the fuzzing, over the run set.
test=(
  python3                                 # the layering check of the includes, and the tests' helper scripts
  libgtest-dev                            # GoogleTest
  googletest                              # GoogleTest's sources, built in the libc++ build
  clang libclang-rt-14-dev                # libFuzzer and the sanitizers for fuzzing; the libc++ build
  libc++-dev libc++abi-dev                # clang's standard library, for the build that checks the code is standard C++
  tmux                                    # the tests of slidekit grab and record run their own server
  dialog                                  # a real menu that the tests of slidekit record step through with its keys
  valgrind                                # instruction counts in the benchmarks
  strace                                  # the system calls a key: a terminal test and the benchmarks count them
  chromium chromium-driver python3-selenium  # a real browser that the tests play a show's web page in
  asciinema                               # a real player of terminal recordings, for the tests of slidekit cast
  nodejs                                  # npm: the web player of recordings below, from the npm registry
  python3-pil                             # decoding the animated GIF frame by frame in its test
  ffmpeg                                  # ffmpeg and ffprobe: decoding the video frame by frame in its tests
  libx11-dev                              # the window tests read the window's pixels back and close it
  xvfb                                    # a display server of its own for the window tests
  xdotool                                 # keys typed into the window in its tests, and into the terminals
  weston                                  # a Wayland compositor of their own for the window tests
  xterm rxvt-unicode stterm mlterm        # real terminal emulators that the show is checked in (terminal matrix)
  xfonts-base fonts-dejavu-core           # their fonts: xterm's own "fixed", and the others' default
  man-db                                  # man --warnings: the manual pages are shown without a warning
  zsh fish                                # the shell completions, completed in the real shells (bash is there)
)

# The tests' packages from the npm registry, into one folder that the tests
# look in (tests/support/outside_programs.h), with the --test set.
node_folder=/usr/local/lib/slidaroo-test-node
node_packages=(
  asciinema-player@3.19.0                 # the web player of terminal recordings: slidekit cast played in Chromium
)

# Making the Debian package (scripts/package.sh) and checking it
# (scripts/check-package.sh), over the run set.
package=(
  dpkg-dev                                # dpkg-shlibdeps: the package's Depends from the libraries its programs link
  file                                    # CPack's DEB generator finds the programs among the files with it
  lintian                                 # Debian's checks of a package
  man-db                                  # man -w: the check finds the package's manual page
)

sets=()
list=false
for arg in "$@"; do
  case $arg in
    --run | --test | --package) sets+=("${arg#--}") ;;
    --list) list=true ;;
    *)
      echo "usage: $0 [--run] [--test] [--package] [--list]" >&2
      exit 2
      ;;
  esac
done
[ ${#sets[@]} -gt 0 ] || sets=(run)

packages=("${run[@]}")
for s in "${sets[@]}"; do
  case $s in
    test) packages+=("${test[@]}") ;;
    package) packages+=("${package[@]}") ;;
  esac
done

if $list; then
  printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
node_missing=()
if [[ " ${sets[*]} " == *" test "* ]]; then
  for p in "${node_packages[@]}"; do
    version=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$node_folder/node_modules/${p%@*}/package.json" 2>/dev/null || true)
    [ "$version" = "${p##*@}" ] || node_missing+=("$p")
  done
fi
[ ${#missing[@]} -eq 0 ] && [ ${#node_missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Please install these packages as root: ${missing[*]} ${node_missing[*]}" >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#node_missing[@]} -gt 0 ]; then
  # Debian's nodejs leaves npm to a package of its own.
  command -v npm >/dev/null 2>&1 || "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends npm
  echo "Installing from the npm registry into $node_folder: ${node_missing[*]}" >&2
  "${sudo[@]}" mkdir -p "$node_folder"
  "${sudo[@]}" npm install --prefix "$node_folder" --no-audit --no-fund --no-save "${node_missing[@]}"
fi
