# Checks the names of the build's tests: each is a plain name, a gtest name
# (Suite.Test, an instance of a value-parametrised suite with its generated
# name, Prefix/Suite.Test/name) or a typed test as CTest shows it
# (Suite.Test<type>), and no two are the same. A value-parametrised instance
# named by its number, or by a dump of its parameter, fails here.
#
#   cmake -DCTEST=CTEST -DBUILD=DIR -P tests/test_names.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${rc}):\n${out}${err}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" lines "${out}")
set(word "[A-Za-z0-9_]+")
set(names)
set(bad)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
  list(APPEND names "${name}")
  if(NOT name MATCHES "^${word}$" AND NOT name MATCHES "^(${word}/)?${word}[.]${word}(/${word})?$"
     AND NOT name MATCHES "^${word}[.]${word}<[A-Za-z0-9_:]+>$")
    list(APPEND bad "${name}")
  elseif(name MATCHES "/[0-9]+$")
    list(APPEND bad "${name}")
  endif()
endforeach()
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "no tests listed:\n${out}")
endif()
set(unique ${names})
list(REMOVE_DUPLICATES unique)
list(LENGTH unique unique_count)
if(NOT unique_count EQUAL count)
  message(FATAL_ERROR "${count} tests but ${unique_count} names")
endif()
if(bad)
  list(JOIN bad "\n  " shown)
  message(FATAL_ERROR "test names that cannot be read or given back:\n  ${shown}")
endif()
message(STATUS "${count} test names checked")
