# The library as a project of its own (tests/consumer) uses it, one CASE at a
# time, so that the cases run side by side:
#
#   install           installs this build to PREFIX, for the next two;
#   find_package      configures, builds and runs the consumer against the
#                     installed package, asking for a version, and the
#                     README's project (README_PROJECT, its CMakeLists.txt)
#                     with the example as its main.cpp;
#   headers_cxx17     compiles every installed header as C++17: each must
#                     stop the unit at once with the library's line that it
#                     needs C++20;
#   add_subdirectory  configures, builds and runs the consumer adding the
#                     source tree, which builds the library again.
#
#   cmake -DCASE=... -DTARN_TREE=SRC -DTARN_BUILD=BUILD -DPREFIX=DIR -DWORK=DIR
#         -DEXAMPLE=FILE.cpp -DREADME_PROJECT=FILE -DCXX=COMPILER -DCHECKS=ON|OFF -DVERSION=X.Y
#         [-DLAUNCHER=...] -DGENERATOR=... -P tests/consumer.cmake
#
# Both consumers are Debug builds, the case in which the checks switch must
# travel with the archives. CHECKS is the switch this build was configured
# with, which the installed package must hand on; an added tree takes the Debug
# default, on. VERSION is the project's version, which the package must carry.
# WORK is the case's own scratch directory. The consumers build with
# CMAKE_BUILD_PARALLEL_LEVEL jobs, or one per core when it is unset.
cmake_minimum_required(VERSION 3.25)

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

if(CASE STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  step(${CMAKE_COMMAND} --install ${TARN_BUILD} --prefix ${PREFIX})
  return()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Without debug information, which nothing here reads: the library's units
# compile in a sixth less time.
set(configure -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_CXX_COMPILER=${CXX}
              -DEXAMPLE_SOURCE=${EXAMPLE})
if(LAUNCHER)
  list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
set(parallel)
if(NOT DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  set(parallel --parallel ${cores})
endif()
set(consumer ${CMAKE_CURRENT_LIST_DIR}/consumer)

if(CASE STREQUAL "find_package")
  if(CHECKS)
    set(installed_checks "checks on\n")
  else()
    set(installed_checks "checks off\n")
  endif()
  # An older version of the same major number is met by the package; the next
  # major number is not, and the refusal names the package's version.
  string(REGEX MATCH "^[0-9]+" major ${VERSION})
  math(EXPR next_major "${major} + 1")
  step(${CMAKE_COMMAND} -S ${consumer} -B ${WORK}/find_package ${configure} -DCMAKE_PREFIX_PATH=${PREFIX}
       -DTARN_VERSION=${major}.0)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer} -B ${WORK}/next_major ${configure}
                          -DCMAKE_PREFIX_PATH=${PREFIX} -DTARN_VERSION=${next_major}.0
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0 OR NOT out MATCHES "version: ${VERSION}")
    message(FATAL_ERROR "find_package(tarn ${next_major}.0): status ${rc}, expected a refusal that names version "
                        "${VERSION}:\n${out}")
  endif()
  step(${CMAKE_COMMAND} --build ${WORK}/find_package ${parallel})
  expect_output(${WORK}/find_package/example "holds\n")
  expect_output(${WORK}/find_package/example_formula "holds\n")
  expect_output(${WORK}/find_package/language "∃(0 -> 0)\n")
  expect_output(${WORK}/find_package/checks "${installed_checks}")
  # The README's project, as it stands there.
  file(MAKE_DIRECTORY ${WORK}/readme_project)
  file(COPY_FILE ${README_PROJECT} ${WORK}/readme_project/CMakeLists.txt)
  file(COPY_FILE ${EXAMPLE} ${WORK}/readme_project/main.cpp)
  step(${CMAKE_COMMAND} -S ${WORK}/readme_project -B ${WORK}/readme_project/build ${configure}
       -DCMAKE_PREFIX_PATH=${PREFIX})
  step(${CMAKE_COMMAND} --build ${WORK}/readme_project/build ${parallel})
  expect_output(${WORK}/readme_project/build/yourprogram "holds\n")
elseif(CASE STREQUAL "add_subdirectory")
  step(${CMAKE_COMMAND} -S ${consumer} -B ${WORK}/add_subdirectory ${configure} -DTARN_TREE=${TARN_TREE})
  step(${CMAKE_COMMAND} --build ${WORK}/add_subdirectory ${parallel})
  expect_output(${WORK}/add_subdirectory/example "holds\n")
  expect_output(${WORK}/add_subdirectory/checks "checks on\n")
elseif(CASE STREQUAL "headers_cxx17")
  # A unit of an earlier standard: its first include of the library stops it
  # with exactly the guard's line and the stop that follows it, whichever
  # header it includes.
  set(guard "the tarn library needs C++20: compile with -std=c++20 or later")
  set(include_dir ${PREFIX}/include/tarn)
  file(GLOB_RECURSE headers RELATIVE ${include_dir} ${include_dir}/*.hpp)
  list(LENGTH headers header_count)
  if(header_count EQUAL 0)
    message(FATAL_ERROR "no headers installed in ${include_dir}")
  endif()
  foreach(header IN LISTS headers)
    file(WRITE ${WORK}/cxx17.cpp "#include \"${header}\"\nint main() {}\n")
    execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I${include_dir} ${WORK}/cxx17.cpp RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REGEX MATCHALL "error: [^\n]*" errors "${out}")
    list(LENGTH errors error_count)
    set(first "")
    if(error_count GREATER 0)
      list(GET errors 0 first)
    endif()
    string(FIND "${first}" "${guard}" at)
    if(rc EQUAL 0 OR NOT error_count EQUAL 2 OR at EQUAL -1)
      message(FATAL_ERROR "${header} compiled as C++17: status ${rc}, expected the guard's line and the stop:\n${out}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "unknown CASE \"${CASE}\"")
endif()

file(REMOVE_RECURSE ${WORK})
