# Checks the include graph of src/ against the archives' declared
# dependencies: every file of an area includes headers of its own area and of
# the areas that TARN_DEPS_<area> lists, nothing else. The area of a file is
# its folder, src/<area>.
#
#   cmake -DSRC=DIR -DLAYERS=FILE -P tests/include_layers.cmake
#
# LAYERS sets TARN_AREAS and TARN_DEPS_<area> as the build does.
cmake_minimum_required(VERSION 3.25)
include(${LAYERS})

# The area of a file, given as a path below src/.
function(area_of path out)
  string(REGEX MATCH "^[^/]+" dir "${path}")
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

set(violations)
set(checked 0)
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.hpp ${SRC}/*.cpp ${SRC}/*.inc)
foreach(file IN LISTS files)
  area_of(${file} area)
  if(NOT area IN_LIST TARN_AREAS)
    list(APPEND violations "${file}: in no archive (${area})")
    continue()
  endif()
  set(allowed ${area} ${TARN_DEPS_${area}})
  file(STRINGS ${SRC}/${file} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    math(EXPR checked "${checked} + 1")
    if(NOT EXISTS ${SRC}/${header})
      list(APPEND violations "${file}: includes ${header}, which is not a header of src/")
      continue()
    endif()
    area_of(${header} to)
    if(NOT to IN_LIST allowed)
      list(APPEND violations "${file} (${area}): includes ${header} (${to})")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no include of src/ was checked")
endif()
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "includes against the declared dependencies:\n${text}")
endif()
message(STATUS "${checked} includes checked")
