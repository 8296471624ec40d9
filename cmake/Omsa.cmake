# omsa_precompile(TARGET [header...]): under clang, the files of TARGET (C++ only) compile over
# one precompiled header of nlohmann-json, the standard library headers most files use
# and the headers given. Parsing those and instantiating their templates was up to half
# of a file's compile. The GCC builds (make run, make tsan) compile as before.
function(omsa_precompile target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  set(headers ${ARGN} <nlohmann/json.hpp>
      <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstring> <filesystem>
      <fstream> <functional> <map> <memory> <mutex> <string> <thread> <vector>)
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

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
  omsa_precompile(${name})
endfunction()

# omsa_test(NAME DIR [LABELS label...] [LIBS lib...] [EXCLUDE regex...] [ONLY regex...]
#           [EACH_TEST suite...]):
# one GoogleTest program of every *_test.cpp under DIR (less those EXCLUDE matches, and
# only those every ONLY matches), registered with ctest suite by suite, but for the
# suites EACH_TEST names, registered test by test.
function(omsa_test name dir)
  cmake_parse_arguments(ARG "" "" "LABELS;LIBS;EXCLUDE;ONLY;EACH_TEST" ${ARGN})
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
  # Most of a test file's compile went to parsing GoogleTest, nlohmann-json and the
  # standard library, and to instantiating the same templates again: the program's files
  # compile in batches of 8, over one precompiled header of those libraries. Each file
  # keeps its names in a namespace of its own, OMSA_UNITY_ID (unique per file), so that
  # none reaches the files batched after it; an anonymous namespace would be shared by
  # the whole batch.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8
                                           UNITY_BUILD_UNIQUE_ID OMSA_UNITY_ID)
  omsa_precompile(${name} <gtest/gtest.h> <future>)
  # One ctest test per Google Test suite, listed after each build (cmake/GTestSuites.cmake).
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  string(REPLACE ";" "," each_test "${ARG_EACH_TEST}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D OUTPUT=${suites}
            -D LABELS=${ARG_LABELS} -D EACH_TEST=${each_test}
            -P ${CMAKE_SOURCE_DIR}/cmake/GTestSuites.cmake
    BYPRODUCTS ${suites} VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${suites}\")\n  include(\"${suites}\")\nelse()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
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
