# Run as a build step of each test program: lists its Google Test suites and writes a
# ctest file with one test per suite, which runs that suite's tests in one process
# (--gtest_filter=Suite.*). A process per suite rather than per test spares most of the
# start and end a sanitizer build pays for each process (loading the libraries, setting
# up the shadow memory, the leak scan at exit), which was most of the suite's time.
#
# Variables: PROGRAM, OUTPUT, LABELS and LSAN_SUPPRESSIONS.
# Every test runs with ALSOFT_DRIVERS=null: the engines open the sound device, and tests
# hear nothing and need no sound server. LeakSanitizer reads the suppressions of the web
# engine's libraries (tests/lsan.supp).
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
endif()

# Suite lines start in the first column and end their name with a dot ("Suite." or
# "Prefix/Suite.  # TypeParam = ..."); test lines are indented.
string(REGEX MATCHALL "(^|\n)[A-Za-z0-9_/]+\\." suites "${listing}")
set(properties "LABELS [==[${LABELS}]==] ENVIRONMENT [==[ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${LSAN_SUPPRESSIONS}]==]")
set(script "")
foreach(entry IN LISTS suites)
  string(STRIP "${entry}" entry)
  string(REGEX REPLACE "\\.$" "" suite "${entry}")
  string(APPEND script
    "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES ${properties})\n")
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} lists no test suite")
endif()
file(WRITE "${OUTPUT}" "${script}")
