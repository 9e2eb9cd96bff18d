#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for a while from its
# seed corpus in tests/fuzz/corpus/<target>/ (and tests/fuzz/<target>.dict, its
# words, where there is one): `scripts/fuzz.sh [seconds] [target...]`
# (60 seconds each, every target by default). New inputs go to
# build-fuzz/corpus/<target>/, a failing input to build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)  # the targets work in a folder of their own: every path they get is absolute
seconds=${1:-60}
shift $(( $# > 0 ? 1 : 0 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(screen_file key_decoder command_line settings_change ansi_import slidekit_commands vterm_screen)

cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DSLIDAROO_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

out="$root/build-fuzz"
mkdir -p "$out/crashes"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t"
  echo "== fuzz_$t for ${seconds}s" >&2
  dict=()  # a target's words, where it has them
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="$root/tests/fuzz/$t.dict")
  if ! "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=9000 \
      -print_final_stats=1 -artifact_prefix="$out/crashes/$t-" "${dict[@]}" \
      "$out/corpus/$t" "$root/tests/fuzz/corpus/$t" 2>"$out/$t.log"; then
    tail -n 60 "$out/$t.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+ +DONE' "$out/$t.log" | tail -n 2 >&2 || true
  fi
done
exit "$status"
