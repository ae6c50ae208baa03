# Included by a test program's suites file when CTest runs (cmake/TestSuites.cmake): lists the
# program's GoogleTest suites and writes suites_ctest_file with one test for each.

execute_process(COMMAND ${suites_executor} "${suites_executable}" --gtest_list_tests
  WORKING_DIRECTORY "${suites_directory}"
  TIMEOUT ${suites_discovery_timeout}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${suites_executable} failed (${listed}):\n${listing}")
endif()

# A list splits at semicolons outside brackets: the listing's comments (parameter values) may
# hold either.
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

set(content "")
foreach(suite IN LISTS suites)
  math(EXPR timeout "${suites_test_timeout} * ${count_${suite}}")
  string(APPEND content
    "add_test([=[${suite}]=] ${suites_executor} [==[${suites_executable}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [==[${suites_directory}]==]"
    " SKIP_RETURN_CODE 77 TIMEOUT ${timeout}")
  # The properties come as name value pairs; values are written as they stand.
  set(properties ${suites_properties})
  while(properties)
    list(POP_FRONT properties name value)
    string(APPEND content " ${name} [==[${value}]==]")
  endwhile()
  string(APPEND content ")\n")
endforeach()
file(WRITE "${suites_ctest_file}" "${content}")
