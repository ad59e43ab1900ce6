# Checks the numbers of units that README.md gives for its two set-up
# commands, in this order, written "(N units" (a line may break before
# "units"): the main job's, which builds the program, and the tests'
# command's, which builds everything.
#
#   cmake -DREADME=FILE -DPROGRAM=N -DEVERYTHING=N -P tests/readme_units.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${README} text)
string(REGEX MATCHALL "\\(([0-9]+)[ \n]+units" figures "${text}")
list(LENGTH figures count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "${README} gives ${count} numbers of units, expected 2 (the main job's, then the tests'):"
                      " ${figures}")
endif()
set(problems)
set(what_PROGRAM "the main job's command")
set(what_EVERYTHING "the tests' command")
foreach(command IN ITEMS PROGRAM EVERYTHING)
  list(POP_FRONT figures figure)
  string(REGEX REPLACE "[^0-9]" "" figure "${figure}")
  if(NOT figure EQUAL ${command})
    string(APPEND problems "\n  ${what_${command}}: ${figure} units; it builds ${${command}}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${README} gives numbers of units that the build does not have:${problems}")
endif()
