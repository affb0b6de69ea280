# wox_add_test_suites(target TIMEOUT seconds [BY_CASE suite...]): one test of CTest for each test suite of the
# GoogleTest program, named PROGRAM:SUITE, that runs the suite's cases in one process
# (--gtest_filter=SUITE.*). A process per case cost more in starting (loading, the
# sanitizers' set-up, the leak check at exit) than most cases cost in running. A failing
# case still names itself in the suite's output ("[  FAILED  ] SUITE.CASE"), which the CI
# log shows; a crash names the case in its last "[ RUN      ]" line.
#
# The suites are listed after each link by the program itself (--gtest_list_tests), as
# gtest_discover_tests does it for the cases.
#
# BY_CASE names suites of a few long cases (models of many thousand planks, the polygon
# oracle's sweeps, whole elements generated: half a minute to a minute and a half each in the
# sanitized build): their cases run one to a process, PROGRAM:SUITE.CASE, so that they run
# side by side rather than one after the other at the end of the run.
set(WOX_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GTestSuitesList.cmake)

function(wox_add_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "BY_CASE" ${ARGN})
  string(JOIN "," by_case ${ARG_BY_CASE})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS "${base}_tests.cmake"
    COMMAND "${CMAKE_COMMAND}"
            -D "TEST_PROGRAM=${target}"
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "TEST_TIMEOUT=${ARG_TIMEOUT}"
            -D "TEST_BY_CASE=${by_case}"
            -D "CTEST_FILE=${base}_tests.cmake"
            -P "${WOX_GTEST_SUITES_SCRIPT}"
    VERBATIM)
  file(WRITE "${base}_include.cmake"
    "if(EXISTS \"${base}_tests.cmake\")\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
