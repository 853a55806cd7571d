#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test suite; fails on any failure.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" \
    "${PACKAGING_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}"

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"

# The Debian package, unpacked into a temporary folder and checked.
tests/packaging/deb.sh

# Each fuzz target briefly, over the seeds and every finding kept so far.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
