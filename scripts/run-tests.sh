#!/usr/bin/env bash
# Builds the project three times, plainly, with AddressSanitizer + UndefinedBehaviorSanitizer,
# and with clang and its libc++ (standard C++ only, no library's private members), and runs every
# test in each build. The tests and the benchmarks are turned on in each build, whatever a
# folder had before (scripts/play-sample.sh sets up build/ without them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test --package
jobs=$(nproc)

# Includes run one way, down the layers of src/.
python3 scripts/check-layers.py

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSLIDAROO_WERROR=ON \
  -DSLIDAROO_TESTS=ON -DSLIDAROO_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSLIDAROO_WERROR=ON -DSLIDAROO_SANITIZE=ON \
  -DSLIDAROO_TESTS=ON -DSLIDAROO_BENCH=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# clang and libc++, without the benchmarks; GoogleTest from Debian's sources,
# since libgtest-dev is built against libstdc++.
CC=clang CXX=clang++ cmake -S . -B build-libcxx -G Ninja -DCMAKE_BUILD_TYPE=Release -DSLIDAROO_WERROR=ON \
  -DSLIDAROO_TESTS=ON -DSLIDAROO_BENCH=OFF -DSLIDAROO_GTEST_FROM_SOURCE=ON -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
  -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ >/dev/null
cmake --build build-libcxx -j"$jobs"
ctest --test-dir build-libcxx --output-on-failure -j"$jobs"

# Each fuzz target for about 20 seconds (clang, libFuzzer and the sanitizers).
scripts/fuzz.sh 20

# The Debian package: built, checked by lintian, installed into a scratch root,
# run, purged (as root only; as another user it is skipped).
scripts/check-package.sh
