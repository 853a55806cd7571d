#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test suite; fails on any failure.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" \
    "${PACKAGING_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"

# The heading finder on the real reports kept beside the project, each against a person's
# reading of it (CI has them at ../shared).
if [ -x ../shared/tools/finder-score ] && [ -d ../shared/reports ]; then
    ../shared/tools/finder-score "$(find build/asan -name rpt2html -type f -perm -u+x | head -n 1)"
else
    echo "test.sh: ../shared/reports is missing: the finder's score on real reports is skipped"
fi

# The Debian package, unpacked into a temporary folder and checked.
tests/packaging/deb.sh

# Each fuzz target briefly, over the seeds and every finding kept so far.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz

# rpt2html for Windows, cross-compiled, its tests run under Wine, and its ZIP.
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows -j 2
tests/packaging/windows-zip.sh
