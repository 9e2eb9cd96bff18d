#!/usr/bin/env bash
# Builds the program, its screen tool and the sample show (into build/, or the
# folder given as $1), then plays the show in this terminal. The show needs a
# terminal of at least 80 columns and 25 rows; Esc ends it.
# A folder not built before is set up without the tests and the benchmarks, so
# that only the packages of building and playing are installed
# (scripts/install-deps.sh --run); one built before keeps its options.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
options=()
[ -f "$dir/CMakeCache.txt" ] || options=(-DSLIDAROO_TESTS=OFF -DSLIDAROO_BENCH=OFF)
scripts/build.sh "$dir" "${options[@]}"
cd "$dir/sample"
exec ../Demo.exe
