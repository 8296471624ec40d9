# omsa_library(NAME [SHARED] DIR... [EXCLUDE regex...]): a static library (shared with
# SHARED) of every .cpp under the DIRs. Includes name their layer ("common/JCBuffer.h", "platform/CToObjectC.h"), so the
# include roots are source/ and the top of the tree; scripts/check-layers.py keeps the
# includes in layer order.
function(omsa_library name)
  cmake_parse_arguments(ARG "SHARED" "" "EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX ${pattern})
  endforeach()
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/source ${CMAKE_SOURCE_DIR})
endfunction()

# omsa_test(NAME DIR [LABELS label...] [LIBS lib...] [EXCLUDE regex...] [ONLY regex...]):
# one GoogleTest program of every *_test.cpp under DIR (less those EXCLUDE matches, and
# only those every ONLY matches), registered with ctest test by test.
function(omsa_test name dir)
  cmake_parse_arguments(ARG "" "" "LABELS;LIBS;EXCLUDE;ONLY" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX ${pattern})
  endforeach()
  foreach(pattern IN LISTS ARG_ONLY)
    list(FILTER sources INCLUDE REGEX ${pattern})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Every engine opens the sound device: tests hear nothing and need no sound server.
  # LeakSanitizer stops every thread of the process to scan it; in the GL binaries the
  # thread that does so now and then crashes on one of Mesa's threads ("Tracer caught
  # signal 11") and aborts a test that passed. Their leaks are not checked; the same
  # code is checked without GL in the other binaries.
  set(gl_properties)
  if("gl" IN_LIST ARG_LABELS)
    set(gl_properties ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1")
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "ALSOFT_DRIVERS=null" ${gl_properties}
                       DISCOVERY_TIMEOUT 60)
endfunction()

# omsa_bench(NAME DIR [LIBS lib...]): one Google Benchmark program of every *_bench.cpp under
# DIR. Benchmarks are not part of the default build; the target "benchmarks" builds them.
function(omsa_bench name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*_bench.cpp)
  add_executable(${name} EXCLUDE_FROM_ALL ${sources})
  add_dependencies(benchmarks ${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
