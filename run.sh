#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds in Release and converts the sample report.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
install_missing "${BUILD_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release

mkdir -p out
./build/release/src/rpt2html -f --header-lines 1-6 -o out/week12.html examples/week12.rpt
echo "The page for examples/week12.rpt went to $(pwd)/out/week12.html"
