include(GoogleTest)

# pictavo_add_test(<target> LABELS <area> [e2e|fuzz ...] SOURCES ... [LIBS ...]
#                  [TIMEOUT <s>] [RESOURCE_LOCK <name>])
# Every test binary runs inside a fresh sandbox (HOME, XDG folders, TMPDIR and
# the key-store root point into a temporary folder), set up by the shared main.
# Tests sharing a RESOURCE_LOCK never run beside each other (for example those
# that start or end programs found by name anywhere on the machine).
function(pictavo_add_test target)
  cmake_parse_arguments(T "" "TIMEOUT;RESOURCE_LOCK" "LABELS;SOURCES;LIBS" ${ARGN})
  if(NOT T_LABELS)
    message(FATAL_ERROR "${target}: every test needs a LABELS area")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} pictavo_test_support)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Discovery cannot hand a list-valued property on, so the labels are set by a
  # script that ctest runs after the discovered tests are defined.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  set(properties "LABELS \"${T_LABELS}\"")
  if(T_RESOURCE_LOCK)
    string(APPEND properties " RESOURCE_LOCK ${T_RESOURCE_LOCK}")
  endif()
  file(WRITE ${labels_script}
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES ${properties})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()

# pictavo_add_benchmark(<target> SOURCES ... [LIBS ...]): built, never run by ctest.
function(pictavo_add_benchmark target)
  if(NOT PICTAVO_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()
