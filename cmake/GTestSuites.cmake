# Run as a build step of each test program: lists its Google Test suites and writes a
# ctest file with one test per suite, which runs that suite's tests in one process
# (--gtest_filter=Suite.*). A process per suite rather than per test spares most of the
# start and end a sanitizer build pays for each process (loading the libraries, setting
# up the shadow memory, the leak scan at exit), which was most of the suite's time.
# The suites EACH_TEST names, whose every test plays the program in processes of its own
# (seconds each, beside which the test process's start is little), get one test per test
# instead (--gtest_filter=Suite.Test, named so): ctest spreads them over the cores and
# no entry is the sum of a long suite.
#
# Variables: PROGRAM, OUTPUT, LABELS and EACH_TEST (suite names separated by commas).
# Every test runs with ALSOFT_DRIVERS=null: the engines open the sound device, and tests
# hear nothing and need no sound server.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
endif()

# Suite lines start in the first column and end their name with a dot ("Suite." or
# "Prefix/Suite.  # TypeParam = ..."); test lines are indented ("  Test" or
# "  Test/Row  # GetParam() = ..."). The comments may hold any character: they go first.
string(REGEX REPLACE "  # [^\n]*" "" listing "${listing}")
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
string(REPLACE "," ";" each_test "${EACH_TEST}")
set(properties "LABELS [==[${LABELS}]==] ENVIRONMENT [==[ALSOFT_DRIVERS=null]==]")
set(script "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite IN_LIST each_test)
      string(APPEND script
        "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES ${properties})\n")
    endif()
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$" AND suite IN_LIST each_test)
    set(test "${suite}.${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${test}]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES ${properties})\n")
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} lists no test suite")
endif()
foreach(name IN LISTS each_test)
  if(NOT script MATCHES "add_test\\(\\[==\\[${name}\\.")
    message(FATAL_ERROR "${PROGRAM} has no suite ${name} to run test by test")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
