#!/usr/bin/env bash
# Times rpt2html on a generated one-million-line report against cp of the same file,
# best of five runs each, and prints the ratio. Usage: bench/vs-cp.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
"$make_report" 1000000 >"$work/big.rpt"

size=$(stat -c %s "$work/big.rpt")
cat "$work/big.rpt" >/dev/null
tcp=$(best cp "$work/big.rpt" "$work/copy.rpt")
tsync=$(best sh -c 'cp "$1" "$2" && sync "$2"' sh "$work/big.rpt" "$work/copy.rpt")
tconv=$(best "$tool" -f --header-lines 1-3 -o "$work/big.html" "$work/big.rpt")
printf 'report: 1000000 lines, %d bytes\n' "$size"
printf 'cp:       %.3f s\n' "$tcp"
printf 'cp+sync:  %.3f s   (the page is flushed to disk before it replaces the old one)\n' "$tsync"
printf 'rpt2html: %.3f s\n' "$tconv"
printf 'ratio to cp:      %.2f\n' "$(echo "$tconv / $tcp" | bc -l)"
printf 'ratio to cp+sync: %.2f\n' "$(echo "$tconv / $tsync" | bc -l)"
