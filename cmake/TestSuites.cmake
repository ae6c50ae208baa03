# One CTest test per GoogleTest suite: each test process starts the application and loads a
# program of up to 200 MB, about 40 ms of CPU before its first line, so a process per test cost a
# minute of a two-core run. A suite runs in one process; its output names the test that failed.
#
# keldra_discover_test_suites(target [TIMEOUT seconds-per-test] [DISCOVERY_TIMEOUT seconds]
#                             [PROPERTIES name value...] [SERIAL_SUITES suite...])
# lists the target's suites when CTest runs (as gtest_discover_tests' PRE_TEST mode does), through
# the target's CROSSCOMPILING_EMULATOR when it has one. A suite's time limit is TIMEOUT for each of
# its tests; a suite all of whose tests skip exits with 77 (tests/support/SkippedExit.h) and shows
# as skipped. A suite named in SERIAL_SUITES runs with no other test beside it.

set(KELDRA_ADD_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/AddTestSuites.cmake)

function(keldra_discover_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;DISCOVERY_TIMEOUT" "PROPERTIES;SERIAL_SUITES")
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  get_property(executor TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(executable [==[$<TARGET_FILE:${target}>]==])
if(EXISTS \"\${executable}\")
  if(NOT EXISTS [==[${ctest_file}]==]
     OR NOT [==[${ctest_file}]==] IS_NEWER_THAN \"\${executable}\"
     OR NOT [==[${ctest_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    set(suites_executable \"\${executable}\")
    set(suites_executor [==[${executor}]==])
    set(suites_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(suites_properties [==[${arg_PROPERTIES}]==])
    set(suites_test_timeout [==[${arg_TIMEOUT}]==])
    set(suites_discovery_timeout [==[${arg_DISCOVERY_TIMEOUT}]==])
    set(suites_ctest_file [==[${ctest_file}]==])
    include([==[${KELDRA_ADD_TEST_SUITES_SCRIPT}]==])
  endif()
  include([==[${ctest_file}]==])
  foreach(suite IN ITEMS ${arg_SERIAL_SUITES})
    set_tests_properties(\${suite} PROPERTIES RUN_SERIAL TRUE)
  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
