# Run after a test program's link (cmake/GTestSuites.cmake): writes CTEST_FILE with one test
# per test suite of TEST_EXECUTABLE, each running that suite's cases in one process; the
# cases of the suites in TEST_BY_CASE (separated by commas) get a test each.
cmake_policy(VERSION 3.25)
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
string(REPLACE "," ";" by_case "${TEST_BY_CASE}")
set(script "")
set(suite "")
set(split OFF)
function(add_one name filter)
  string(APPEND script
    "add_test([==[${TEST_PROGRAM}:${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${TEST_PROGRAM}:${name}]==] PROPERTIES TIMEOUT ${TEST_TIMEOUT})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()
foreach(line IN LISTS lines)
  # A suite's line starts in the first column ("Suite." with a comment after parameterised
  # ones); its cases follow indented ("  Case" with a comment after parameterised ones).
  if(line MATCHES "^([^ #]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(suite IN_LIST by_case)
      set(split ON)
    else()
      set(split OFF)
      add_one("${suite}" "${suite}.*")
    endif()
  elseif(split AND line MATCHES "^  ([^ #]+)")
    add_one("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
