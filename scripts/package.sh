#!/usr/bin/env bash
# Builds the Debian package slidaroo_VERSION_ARCH.deb and its debug symbols,
# slidaroo-dbgsym_VERSION_ARCH.deb (CPack's DEB generator, configured in
# packaging/Packaging.cmake), in a build folder of its own, build-package/ (or
# the folder given as $1), without the tests and the benchmarks. The build's
# output goes to standard error; standard output gets the two packages' paths
# alone, one a line, the main package first.
set -euo pipefail
cd "$(dirname "$0")/.."
exec 3>&1 1>&2
scripts/install-deps.sh --package
dir=${1:-build-package}
# The changelog's date: the last commit's, so that a commit gives the same
# package whenever it is built (unless one is given).
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSLIDAROO_TESTS=OFF -DSLIDAROO_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)"
rm -f "$dir"/slidaroo_*.deb "$dir"/slidaroo-dbgsym_*.deb
(cd "$dir" && cpack -G DEB)
for name in slidaroo slidaroo-dbgsym; do
  packages=("$dir/${name}"_*.deb)
  [ -f "${packages[0]}" ] || { echo "package.sh: cpack made no ${name}_*.deb in $dir" >&2; exit 1; }
  echo "$(pwd)/${packages[0]}" >&3
done
