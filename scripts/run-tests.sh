#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them, then builds the benchmarks in the
# optimised configuration and prints their figures. Any sanitizer report or
# compiler warning fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

JOBS=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARVENNE_SANITIZE=ON \
  -DARVENNE_WARNINGS_AS_ERRORS=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build build/asan -j "$JOBS"
ctest --test-dir build/asan -j "$JOBS" --output-on-failure --timeout 300

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DARVENNE_BUILD_TESTS=OFF \
  -DARVENNE_BUILD_BENCH=ON -DARVENNE_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/bench -j "$JOBS"
for b in build/bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.05
done
