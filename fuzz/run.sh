#!/usr/bin/env bash
# Runs the fuzz targets for as long as asked and keeps what they find as regression
# inputs in tests/data/fuzz/TARGET/, which every test run replays.
# Usage: fuzz/run.sh SECONDS [TARGET...]   (targets: load delete_headers page cp1252 ...)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
. scripts/deps.sh
install_missing "${FUZZ_PACKAGES[@]}"

build=build/fuzz # the fuzz preset's folder
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$build"/fuzz/fuzz_*; do
        [ -x "$f" ] && targets+=("$(basename "$f" | sed 's/^fuzz_//')")
    done
fi

status=0
for t in "${targets[@]}"; do
    corpus="$build/fuzz/corpus/$t"
    findings="tests/data/fuzz/$t"
    artifacts=$(mktemp -d)
    mkdir -p "$corpus"
    kept=()
    [ -d "$findings" ] && kept=("$findings")
    echo "== $t: $seconds s"
    if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$corpus" "${kept[@]}" tests/data examples 2>"$artifacts/log"; then
        status=1
        tail -n 40 "$artifacts/log"
    fi
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$artifacts/log" || true
    for a in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
        [ -e "$a" ] || continue
        mkdir -p "$findings"
        cp "$a" "$findings/"
        echo "kept $findings/$(basename "$a")"
    done
    rm -rf "$artifacts"
done
exit $status
