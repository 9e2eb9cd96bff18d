#!/usr/bin/env bash
# Builds the program, its screen tool and the sample show (into build/, or the
# folder given as $1), then plays the show in this terminal. The show needs a
# terminal of at least 80 columns and 25 rows; Esc ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
scripts/build.sh "$dir"
cd "$dir/sample"
exec ../Demo.exe
