#!/usr/bin/env bash
# Times rpt2html on a season: 200 reports of 10,000 lines with -j 1 and -j 2 (the
# speed-up), and one 1,000,000-line report with and without --auto-header (what finding
# the heading costs), best of five runs each. Usage: bench/batch.sh [BUILD_DIR]
# The files go under $TMPDIR; TMPDIR=/dev/shm leaves the disk's flushes out of the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
mkdir "$work/season"
for race in $(seq 200); do
    "$make_report" 10000 "$race" >"$work/season/race$(printf %03d "$race").rpt"
done
"$make_report" 1000000 1 >"$work/big.rpt"
# Every line alike: the finder's worst case.
awk 'BEGIN { for (i = 0; i < 1000000; i++) print "===== ======================= === = ============ =======" }' \
    >"$work/same.rpt"

before_each() { rm -rf "$work/out"; }
cat "$work"/season/*.rpt "$work/big.rpt" "$work/same.rpt" >/dev/null

printf 'processors: %s\n' "$(nproc)"
printf 'season: 200 reports of 10000 lines, %d bytes\n' "$(cat "$work"/season/*.rpt | wc -c)"
for opts in "--header-lines 1-3" "--auto-header"; do
    # shellcheck disable=SC2086
    t1=$(best "$tool" -q $opts -j 1 -d "$work/out" "$work"/season/*.rpt)
    # shellcheck disable=SC2086
    t2=$(best "$tool" -q $opts -j 2 -d "$work/out" "$work"/season/*.rpt)
    printf '  %-20s -j 1: %.3f s   -j 2: %.3f s   speed-up: %.2f\n' "$opts" "$t1" "$t2" \
        "$(echo "$t1 / $t2" | bc -l)"
    [ "$opts" != "--header-lines 1-3" ] || tj1=$t1
done

# The same in memory, where no disk waits: what the two processors alone give.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    shm=$(mktemp -d /dev/shm/rpt2html-bench.XXXXXX)
    trap 'rm -rf "$work" "$shm"' EXIT
    cp -r "$work/season" "$shm/season"
    before_each() { rm -rf "$shm/out"; }
    m1=$(best "$tool" -q --header-lines 1-3 -j 1 -d "$shm/out" "$shm"/season/*.rpt)
    m2=$(best "$tool" -q --header-lines 1-3 -j 2 -d "$shm/out" "$shm"/season/*.rpt)
    rm -rf "$shm"
    before_each() { rm -rf "$work/out"; }
    printf '  in memory (/dev/shm)  -j 1: %.3f s   -j 2: %.3f s   speed-up: %.2f\n' "$m1" "$m2" \
        "$(echo "$m1 / $m2" | bc -l)"
fi

# What the season's bytes cost with nothing done to them: each copied by cat, then one sync.
tcat=$(best sh -c 'mkdir -p "$1" && for f in "$2"/*.rpt; do cat "$f" >"$1/${f##*/}"; done; sync' \
    sh "$work/out" "$work/season")
printf '  -j 1 against cat of each report and one sync: %.3f s / %.3f s = %.2fx\n' "$tj1" "$tcat" \
    "$(echo "$tj1 / $tcat" | bc -l)"

printf 'one report: 1000000 lines, %d bytes\n' "$(stat -c %s "$work/big.rpt")"
# The page goes to standard output here, so that the disk's flush does not hide the finding.
tnone=$(best "$tool" -o - "$work/big.rpt")
tlines=$(best "$tool" --header-lines 1-3 -o - "$work/big.rpt")
tauto=$(best "$tool" --auto-header -o - "$work/big.rpt")
printf '  no removal:          %.3f s\n' "$tnone"
printf '  --header-lines 1-3:  %.3f s\n' "$tlines"
printf '  --auto-header:       %.3f s   (finding: %+.3f s against --header-lines)\n' "$tauto" \
    "$(echo "$tauto - $tlines" | bc -l)"
tsame=$(best "$tool" -q --auto-header -o - "$work/same.rpt")
tsame0=$(best "$tool" -o - "$work/same.rpt")
printf 'every line alike, 1000000 lines: no removal %.3f s, --auto-header %.3f s\n' "$tsame0" \
    "$tsame"
