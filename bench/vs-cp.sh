#!/usr/bin/env bash
# Times rpt2html on a generated one-million-line report against cp of the same file,
# best of five runs each, and prints the ratio; and its processor time against that of
# cat copying the file, its wall time against cp followed by sync of the copy, all measured
# side by side in this run. Then the plain conversion against a marked heading and
# --auto-header on the same report, and the plain conversion on a report a quarter as long
# (four times that is past the 128 MiB a report may hold).
# Usage: bench/vs-cp.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
"$make_report" 1000000 >"$work/big.rpt"

size=$(stat -c %s "$work/big.rpt")
cat "$work/big.rpt" >/dev/null
tcp=$(best cp "$work/big.rpt" "$work/copy.rpt")
tsync=$(best sh -c 'cp "$1" "$2" && sync "$2"' sh "$work/big.rpt" "$work/copy.rpt")
tconv=$(best "$tool" -f -o "$work/big.html" "$work/big.rpt")
# Both replace the file they wrote the run before, as a page is replaced.
read -r _ ccat < <(OUT="$work/copy.rpt" best_times cat "$work/big.rpt")
read -r wsync _ < <(best_times sh -c 'cp "$1" "$2" && sync "$2"' sh "$work/big.rpt" "$work/copy.rpt")
read -r wconv cconv < <(best_times "$tool" -f -o "$work/big.html" "$work/big.rpt")
read -r _ cmarked < <(best_times "$tool" -f --header-lines 1-3 -o "$work/big.html" "$work/big.rpt")
read -r _ cauto < <(best_times "$tool" -f --auto-header -o "$work/big.html" "$work/big.rpt")
"$make_report" 250000 >"$work/quarter.rpt"
read -r _ cq < <(best_times "$tool" -f -o "$work/quarter.html" "$work/quarter.rpt")
read -r _ ccatq < <(OUT="$work/copy.rpt" best_times cat "$work/quarter.rpt")
printf 'report: 1000000 lines, %d bytes\n' "$size"
printf 'cp:       %.3f s\n' "$tcp"
printf 'cp+sync:  %.3f s   (the page is flushed to disk before it replaces the old one)\n' "$tsync"
printf 'rpt2html: %.3f s\n' "$tconv"
printf 'ratio to cp:      %.2f\n' "$(echo "$tconv / $tcp" | bc -l)"
printf 'ratio to cp+sync: %.2f\n' "$(echo "$tconv / $tsync" | bc -l)"
printf 'processor time: rpt2html %.3f s, cat %.3f s, ratio %.2f\n' "$cconv" "$ccat" \
    "$(echo "$cconv / $ccat" | bc -l)"
printf 'wall time: rpt2html %.3f s, cp+sync %.3f s, ratio %.2f\n' "$wconv" "$wsync" \
    "$(echo "$wconv / $wsync" | bc -l)"
printf 'processor time, marked heading: rpt2html %.3f s, plain %.3f s, ratio %.2f\n' "$cmarked" \
    "$cconv" "$(echo "$cmarked / $cconv" | bc -l)"
printf 'processor time, --auto-header: rpt2html %.3f s, plain %.3f s, ratio %.2f\n' "$cauto" \
    "$cconv" "$(echo "$cauto / $cconv" | bc -l)"
printf 'processor time, 1000000 lines: rpt2html %.3f s, 250000 lines %.3f s, ratio %.2f (cat: %.2f)\n' \
    "$cconv" "$cq" "$(echo "$cconv / $cq" | bc -l)" "$(echo "$ccat / $ccatq" | bc -l)"
