#!/bin/sh
# run_suite.sh PROGRAM SUITE: runs one test suite of a GoogleTest program in
# one process. The tests are written to have a process of their own (they
# start engines, register types, set process-wide state), so when the suite
# fails together each of its tests runs again alone, and only the tests that
# fail alone fail the suite. Starting a sanitized program costs more than most
# tests take, which is why the suite shares one process when it can.
program=$1
suite=$2
"$program" --gtest_filter="$suite.*" && exit 0
echo "[ ISOLATE  ] $suite failed in one process: each of its tests runs alone"
status=0
for test in $("$program" --gtest_list_tests --gtest_filter="$suite.*" | sed -n 's/^  \([^ ]*\).*/\1/p'); do
  if "$program" --gtest_filter="$suite.$test"; then
    echo "[ ISOLATE  ] $suite.$test passes on its own"
  else
    status=1
  fi
done
exit $status
