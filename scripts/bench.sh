#!/usr/bin/env bash
# Builds the program, the sample show and the benchmarks (into build/, or the
# folder given as $1), then prints the table of figures. Takes about a minute;
# needs valgrind (for the instruction counts) and ncurses (for the peer).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
scripts/build.sh "$dir" >/dev/null
exec "$dir/bench/slidaroo_bench" --demo "$dir/Demo.exe" --peer "$dir/bench/bench_peer" --sample "$dir/sample" --slidekit "$dir/slidekit"
