# Run by CTest (included from each test program's file of tests): lists the
# program's test suites and adds one test per suite, named
# <folder>/<suite>, run by tests/support/run_suite.sh. The list is read from
# the program again only when the program is newer than it.
#
# Input: ARVENNE_TEST_PROGRAM, ARVENNE_TEST_PREFIX, ARVENNE_TEST_RUNNER,
# ARVENNE_TEST_WORKING_DIRECTORY, ARVENNE_TEST_TIMEOUT.
if(NOT EXISTS "${ARVENNE_TEST_PROGRAM}")
  add_test("${ARVENNE_TEST_PREFIX}NOT_BUILT" "${ARVENNE_TEST_PROGRAM}")
  return()
endif()

set(_list "${ARVENNE_TEST_PROGRAM}.suites")
if(NOT EXISTS "${_list}" OR "${ARVENNE_TEST_PROGRAM}" IS_NEWER_THAN "${_list}")
  execute_process(COMMAND "${ARVENNE_TEST_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${ARVENNE_TEST_WORKING_DIRECTORY}"
    OUTPUT_VARIABLE _output ERROR_VARIABLE _errors RESULT_VARIABLE _result TIMEOUT 120)
  if(NOT _result EQUAL 0)
    # The program cannot even list its tests: one failing test says so.
    add_test("${ARVENNE_TEST_PREFIX}LIST_FAILED" "${ARVENNE_TEST_PROGRAM}" --gtest_list_tests)
    return()
  endif()
  set(_suites "")
  string(REPLACE "\n" ";" _lines "${_output}")
  foreach(_line IN LISTS _lines)
    # Suite lines start at the first column and end with a dot (a comment on
    # the type parameter may follow); test lines are indented.
    if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(_suite "${CMAKE_MATCH_1}")
      if(NOT _suite MATCHES "^DISABLED_")
        list(APPEND _suites "${_suite}")
      endif()
    endif()
  endforeach()
  file(WRITE "${_list}" "${_suites}")
endif()

file(READ "${_list}" _suites)
foreach(_suite IN LISTS _suites)
  set(_name "${ARVENNE_TEST_PREFIX}${_suite}")
  add_test("${_name}" /bin/sh "${ARVENNE_TEST_RUNNER}" "${ARVENNE_TEST_PROGRAM}" "${_suite}")
  set_tests_properties("${_name}" PROPERTIES
    WORKING_DIRECTORY "${ARVENNE_TEST_WORKING_DIRECTORY}" TIMEOUT "${ARVENNE_TEST_TIMEOUT}")
endforeach()
