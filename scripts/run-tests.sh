#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them, then builds the benchmarks in the
# optimised configuration and prints their figures. Any sanitizer report or
# compiler warning fails the run. Each phase's wall time is printed as it ends
# and again at the end, with the slowest tests of the run.
set -euo pipefail
cd "$(dirname "$0")/.."

PHASES=()
phase_start=$SECONDS
# read_cpu: sets CPU_NOW to the processor time (user and system) of every
# finished child of this shell so far, in hundredths of a second. `times`
# must run in this shell: in a command substitution it would report the
# subshell's own, empty, children.
times_file=$(mktemp)
read_cpu() {
  times >"$times_file"
  CPU_NOW=$(awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; i++) { split($i, t, "m"); total += t[1] * 60 + t[2] }
    printf "%d\n", total * 100 }' "$times_file")
}
read_cpu
phase_cpu=$CPU_NOW
# end_phase NAME: records and prints the wall time since the previous phase
# ended and the processor time its commands used (the processor time over the
# number of cores is what the phase takes on a machine with fewer cores).
end_phase() {
  local took=$((SECONDS - phase_start))
  read_cpu
  local used=$(((CPU_NOW - phase_cpu) / 100))
  PHASES+=("$(printf '%-18s %5d s wall %6d s CPU' "$1" "$took" "$used")")
  echo "== phase $1: ${took} s wall, ${used} s CPU"
  phase_start=$SECONDS
  phase_cpu=$CPU_NOW
}
summary() {
  rm -f "$times_file"
  echo "== phase times (wall, and processor time of the phase's commands)"
  printf '   %s\n' "${PHASES[@]}"
}
trap summary EXIT

bash scripts/install-deps.sh
end_phase "install"

JOBS=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARVENNE_SANITIZE=ON \
  -DARVENNE_WARNINGS_AS_ERRORS=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build build/asan -j "$JOBS"
end_phase "sanitizer build"

# CTest's own timing of each test (one test per test suite) gives the slowest
# twenty, printed whether or not the run passed.
ctest_log=build/asan/ctest-output.txt
ctest_status=0
ctest --test-dir build/asan -j "$JOBS" --output-on-failure --timeout 300 | tee "$ctest_log" || ctest_status=$?
end_phase "tests"
echo "== slowest tests"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .*(Passed|Failed|\*\*\*[A-Za-z ]+|Exception).* ([0-9.]+) sec$/\3 \1/p' "$ctest_log" |
  sort -rn | head -20 | awk '{ printf "   %8.2f s  %s\n", $1, $2 }'
[ "$ctest_status" -eq 0 ] || exit "$ctest_status"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DARVENNE_BUILD_TESTS=OFF \
  -DARVENNE_BUILD_BENCH=ON -DARVENNE_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/bench -j "$JOBS"
end_phase "benchmark build"

for b in build/bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.05
done
end_phase "benchmarks"
