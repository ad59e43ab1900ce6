# Checks that every pattern of the gtest filters that give tests of an area
# their properties (tests/CMakeLists.txt) names at least one test of the
# area's program: a test renamed without its pattern would lose them.
#
#   cmake -DPROGRAM=TEST_PROGRAM -DFILTERS=A.*:B.C... -P tests/test_filters.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE ":" ";" patterns "${FILTERS}")
list(REMOVE_DUPLICATES patterns)
set(unmatched)
foreach(pattern IN LISTS patterns)
  execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_filter=${pattern} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc}):\n${out}${err}")
  endif()
  # The listing names each suite unindented and its tests indented below it.
  if(NOT out MATCHES "\n  [^\n]")
    list(APPEND unmatched "${pattern}")
  endif()
endforeach()
if(unmatched)
  list(JOIN unmatched "\n  " shown)
  message(FATAL_ERROR "patterns that name no test of ${PROGRAM}:\n  ${shown}")
endif()
