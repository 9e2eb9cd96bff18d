#!/usr/bin/env bash
# Builds the program, the sample show and the benchmarks (into build/, or the
# folder given as $1), then prints the table of figures. Takes about three
# minutes; needs valgrind (for the instruction counts), ncurses (for the peer)
# and strace (for the system calls a key).
# BENCH_BEFORE=path/to/an/older/Demo.exe compares memory with that build in
# the same run; further arguments go to the driver (--only idle|latency|
# output|scaling|slow|start|record|instructions|exports for one part).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
scripts/build.sh "$dir" -DSLIDAROO_BENCH=ON >/dev/null
shift || true
before=()
[ -n "${BENCH_BEFORE:-}" ] && before=(--before "$BENCH_BEFORE")
exec "$dir/bench/slidaroo_bench" --demo "$dir/Demo.exe" --peer "$dir/bench/bench_peer" --sample "$dir/sample" --slidekit "$dir/slidekit" "${before[@]}" "$@"
