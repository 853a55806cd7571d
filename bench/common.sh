# Sourced by the timing scripts: the tool under test, a scratch folder, and timing.
# Sets tool (rpt2html in BUILD_DIR, the first argument, default build/release) and work.
build=${1:-build/release}
tool="$build/src/rpt2html"
make_report="$build/bench/make_report" # make_report LINES [RACE] > FILE
for program in "$tool" "$make_report"; do
    [ -x "$program" ] || { echo "build $program first (cmake --preset release)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best wall time in seconds of five runs of the command; a function before_each, when
# defined, runs before every run, outside the clock.
best() {
    local b=999 t s e
    for _ in 1 2 3 4 5; do
        if declare -F before_each >/dev/null; then before_each; fi
        s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N)
        t=$(echo "$e - $s" | bc -l); (( $(echo "$t < $b" | bc -l) )) && b=$t
    done
    echo "$b"
}

# Best wall time and best processor time (user and system, the command's and its
# children's) in seconds of five runs, as "WALL CPU". With OUT set, the command's standard
# output goes to that file, made afresh each run.
best_times() {
    python3 - "$@" <<'PY'
import os, shutil, sys, time
out = os.environ.get("OUT") or os.devnull
redirect = [(os.POSIX_SPAWN_OPEN, 1, out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)]
program = shutil.which(sys.argv[1]) or sys.argv[1]
wall = cpu = float("inf")
for _ in range(5):
    # Spawned, not forked: a copy of this interpreter would add its own cost to the child's.
    start = time.perf_counter()
    pid = os.posix_spawn(program, sys.argv[1:], os.environ, file_actions=redirect)
    _, status, usage = os.wait4(pid, 0)
    if status != 0:
        sys.exit("failed: " + " ".join(sys.argv[1:]))
    wall = min(wall, time.perf_counter() - start)
    cpu = min(cpu, usage.ru_utime + usage.ru_stime)
print("%.4f %.4f" % (wall, cpu))
PY
}
