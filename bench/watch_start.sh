#!/usr/bin/env bash
# How --watch grows with the folder: for 1,000, 2,000 and 4,000 reports in the watched
# folder, the time from the start to "watching" (every report converted and planned), and
# then the time from one more report moved in to its page in place. Both should grow with
# the folder as a batch does: linearly at the start, not at all for the report added.
# Usage: bench/watch_start.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
python3 - "$tool" "$work" <<'PY'
import os, signal, subprocess, sys, time
tool, work = sys.argv[1], sys.argv[2]
report = "".join("%5d Runner %-6d Harbour Harriers   41:%02d\r\n" % (i, i * 7, i % 60)
                 for i in range(1, 41))
starts = []
for count in (1000, 2000, 4000):
    folder = os.path.join(work, "in%d" % count)
    out = os.path.join(work, "out%d" % count)
    os.makedirs(folder)
    os.makedirs(out)
    for i in range(count):
        with open(os.path.join(folder, "race%05d.rpt" % i), "w", newline="") as f:
            f.write(report)
    start = time.perf_counter()
    watch = subprocess.Popen([tool, "--watch", "-d", out, folder], stderr=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, text=True)
    for line in watch.stderr:
        if "; Ctrl+C stops" in line:
            break
    started = time.perf_counter() - start
    # One more report, written beside the folder and moved in whole.
    staged = os.path.join(work, "new%d.rpt" % count)
    with open(staged, "w", newline="") as f:
        f.write(report)
    start = time.perf_counter()
    os.rename(staged, os.path.join(folder, "new.rpt"))
    for line in watch.stderr:
        if "new.rpt -> " in line:
            break
    added = time.perf_counter() - start
    watch.send_signal(signal.SIGINT)
    watch.wait()
    starts.append(started)
    print("watch start: %d reports: %.2f s to watching, then one report added: %.1f ms"
          % (count, started, added * 1000))
print("watch start growth for 4x the reports: %.2fx" % (starts[-1] / starts[0]))
PY
