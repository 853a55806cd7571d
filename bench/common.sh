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
