#!/usr/bin/env bash
# Peak memory per report byte and wall time of rpt2html in each way of removing headings,
# against the plain conversion, on a report of nothing but line breaks (the costliest in
# memory for its size: every one-byte line is a two-byte break and an index entry, and
# every line is a copy of a blank heading) and on an ordinary report. Best of three runs.
# Usage: bench/modes.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
head -c $((32 << 20)) /dev/zero | tr '\0' '\n' >"$work/breaks.rpt"
# One character a line: every line is a copy of the first, the finder's costliest report.
{ yes a || true; } | head -c $((32 << 20)) >"$work/chars.rpt"
printf 'a\r\n' >"$work/chars-head.txt"
"$make_report" 1000000 >"$work/rows.rpt"
printf '\r\n' >"$work/breaks-head.txt"
head -n 3 "$work/rows.rpt" >"$work/rows-head.txt"
python3 - "$tool" "$work" <<'PY'
import os, subprocess, sys, time
tool, work = sys.argv[1], sys.argv[2]
reports = [("only line breaks", "breaks", "20-20"), ("one-character lines", "chars", "1-1"),
           ("1,000,000 lines", "rows", "1-3")]
for name, stem, lines in reports:
    report = os.path.join(work, stem + ".rpt")
    size = os.path.getsize(report)
    long_name = os.path.join(work, "r" * 196 + "." + stem + ".rpt")
    if not os.path.exists(long_name):
        os.symlink(report, long_name)
    modes = [
        ("plain", []),
        ("marked heading once", ["--header-lines", lines, "--once"]),
        ("marked heading repeated", ["--header-lines", lines]),
        ("--header-file", ["--header-file", os.path.join(work, stem + "-head.txt")]),
        ("--auto-header", ["--auto-header"]),
        ("--auto-header through a pipe", ["--auto-header", "-"]),
        # A pipe tells no size: the report is held as it comes, then made into text.
        ("plain, through a pipe", ["-"]),
        # The listing goes out as it is made, whatever its size or the report's name.
        ("--dry-run of the marked heading", ["--dry-run", "--header-lines", lines]),
        ("--dry-run of the marked heading, through a pipe",
         ["--dry-run", "--header-lines", lines, "-"]),
        ("--dry-run --auto-header", ["--dry-run", "--auto-header"]),
        ("--dry-run --auto-header, through a pipe", ["--dry-run", "--auto-header", "-"]),
    ]
    plain = None
    for mode, args in modes:
        piped = args[-1:] == ["-"]
        dry = "--dry-run" in args
        argv = [tool, "-f", "-q", *args]
        argv += [] if dry else ["-o", os.path.join(work, "page.html")]
        # A long name, which a dry run's every line repeats.
        argv += [] if piped else [long_name if dry else report]
        wall, peak = float("inf"), 0
        for _ in range(3):
            start = time.perf_counter()
            feed = subprocess.Popen(["cat", report], stdout=subprocess.PIPE) if piped else None
            actions = [(os.POSIX_SPAWN_DUP2, feed.stdout.fileno(), 0)] if piped else []
            actions += [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)] if dry else []
            pid = os.posix_spawn(tool, argv, os.environ, file_actions=actions)
            if feed:
                feed.stdout.close()
            _, status, usage = os.wait4(pid, 0)
            if feed:
                feed.wait()
            if status != 0:
                sys.exit("failed: " + " ".join(argv))
            wall = min(wall, time.perf_counter() - start)
            peak = max(peak, usage.ru_maxrss * 1024)
        plain = plain or wall
        print("mode: %s (%.0f MB), %s: %.2f B per byte, %.3f s = %.1fx plain"
              % (name, size / 1e6, mode, peak / size, wall, wall / plain))
PY
