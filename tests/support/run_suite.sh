#!/bin/sh
# run_suite.sh PROGRAM SUITE: runs one test suite of a GoogleTest program in
# one process. The tests are written to have a process of their own (they
# start engines, fill process-wide tables, set process-wide state), so when
# the suite fails together, each of its tests that did not pass runs again
# alone, and only the tests that fail alone fail the suite. Starting a
# sanitized program costs more than most tests take, which is why a suite
# shares one process when it can.
program=$1
suite=$2
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$program" --gtest_filter="$suite.*" >"$output" 2>&1
status=$?
cat "$output"
[ "$status" -eq 0 ] && exit 0

# passed TEST: whether the run in one process reported TEST as passed.
passed() {
  grep -qE "^\[ +(OK|SKIPPED) +\] $suite\.$1( |\$)" "$output"
}
tests=$("$program" --gtest_list_tests --gtest_filter="$suite.*" | sed -n 's/^  \([^ ]*\).*/\1/p')
# When every test passed, the process itself failed (a leak or an error past
# the last test): all of them run alone to find which one it was.
rerun_all=1
for test in $tests; do
  passed "$test" || rerun_all=0
done
echo "[ ISOLATE  ] $suite failed in one process: each of its tests that did not pass runs alone"
status=0
for test in $tests; do
  [ "$rerun_all" -eq 0 ] && passed "$test" && continue
  if "$program" --gtest_filter="$suite.$test"; then
    echo "[ ISOLATE  ] $suite.$test passes on its own"
  else
    status=1
  fi
done
exit $status
