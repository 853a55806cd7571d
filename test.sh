#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test suite; fails on any failure.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
install_missing "${BUILD_PACKAGES[@]}"

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
