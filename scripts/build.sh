#!/usr/bin/env bash
# Builds the program into build/ (or the folder given as $1 with further cmake
# options), after installing the packages that build needs: the run set of
# scripts/install-deps.sh when the tests and the benchmarks are both off, else
# the test set. An option not given keeps the folder's value, else its default (on).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true

# The value of a boolean option for this build: the last -D of the command
# line, else the folder's cache, else ON.
option_value() {
  local name=$1 value=ON arg
  shift
  if [ -f "$dir/CMakeCache.txt" ]; then
    value=$(sed -n "s/^$name:BOOL=//p" "$dir/CMakeCache.txt")
  fi
  for arg in "$@"; do
    case $arg in -D"$name"=* | -D"$name":BOOL=*) value=${arg#*=} ;; esac
  done
  echo "${value:-ON}"
}
is_off() { [[ ${1^^} =~ ^(OFF|0|NO|FALSE|N|IGNORE|NOTFOUND|.*-NOTFOUND)$ ]]; }

deps=--test
if is_off "$(option_value SLIDAROO_TESTS "$@")" && is_off "$(option_value SLIDAROO_BENCH "$@")"; then
  deps=--run
fi
scripts/install-deps.sh "$deps"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
