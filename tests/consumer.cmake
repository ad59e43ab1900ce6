# Configures, builds and runs the project in tests/consumer twice: once
# against the package that this build installs to a scratch prefix
# (find_package), once adding the source tree (add_subdirectory), which
# builds the library again. Both consumers are Debug builds, the case in
# which the checks switch must travel with the archives.
#
#   cmake -DTARN_TREE=SRC -DTARN_BUILD=BUILD -DWORK=DIR -DEXAMPLE=FILE.cpp
#         -DCXX=COMPILER -DCHECKS=ON|OFF [-DLAUNCHER=...] -DGENERATOR=...
#         -P tests/consumer.cmake
#
# CHECKS is the switch this build was configured with, which the installed
# package must hand on; an added tree takes the Debug default, on. The
# added tree builds with CMAKE_BUILD_PARALLEL_LEVEL jobs (4 when unset).
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Runs a command; a failure ends the test with its output.
function(step)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGV}")
    message(FATAL_ERROR "${command}\nfailed (${rc}):\n${out}")
  endif()
endfunction()

# Runs a built program and compares its standard output with the expected text.
function(expect_output program expected)
  execute_process(COMMAND ${program} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "${program}: status ${rc}, printed\n${out}${err}expected\n${expected}")
  endif()
endfunction()

set(configure -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=${CXX} -DEXAMPLE_SOURCE=${EXAMPLE})
if(LAUNCHER)
  list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
set(parallel)
if(NOT DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(parallel --parallel 4)
endif()
set(consumer ${CMAKE_CURRENT_LIST_DIR}/consumer)
if(CHECKS)
  set(installed_checks "checks on\n")
else()
  set(installed_checks "checks off\n")
endif()

step(${CMAKE_COMMAND} --install ${TARN_BUILD} --prefix ${WORK}/prefix)
step(${CMAKE_COMMAND} -S ${consumer} -B ${WORK}/find_package ${configure} -DCMAKE_PREFIX_PATH=${WORK}/prefix)
step(${CMAKE_COMMAND} --build ${WORK}/find_package ${parallel})
expect_output(${WORK}/find_package/example "holds\n")
expect_output(${WORK}/find_package/example_formula "holds\n")
expect_output(${WORK}/find_package/language "∃(0 -> 0)\n")
expect_output(${WORK}/find_package/checks "${installed_checks}")

step(${CMAKE_COMMAND} -S ${consumer} -B ${WORK}/add_subdirectory ${configure} -DTARN_TREE=${TARN_TREE})
step(${CMAKE_COMMAND} --build ${WORK}/add_subdirectory ${parallel})
expect_output(${WORK}/add_subdirectory/example "holds\n")
expect_output(${WORK}/add_subdirectory/checks "checks on\n")

file(REMOVE_RECURSE ${WORK})
