#!/usr/bin/env bash
# Times rpt2html on the report that made repeating the removal quadratic: 80,000 lines
# "A" then 80,000 lines "B", heading "A" "B", so that each run could remove only the
# copy the last run joined. Against the same report with --once (one run), best of five.
# Usage: bench/nested.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
{ for _ in $(seq 80000); do echo A; done; for _ in $(seq 80000); do echo B; done; } >"$work/ab.rpt"
printf 'A\nB\n' >"$work/head.txt"
all=$(best "$tool" -f --header-file "$work/head.txt" -o "$work/ab.html" "$work/ab.rpt")
once=$(best "$tool" -f --once --header-file "$work/head.txt" -o "$work/ab.html" "$work/ab.rpt")
printf 'nested: %.3f s   once: %.3f s\n' "$all" "$once"
