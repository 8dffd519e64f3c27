# SPDX-License-Identifier: MIT
# Fails when a file of src/<folder>/ includes a header of a folder that its
# library does not link, directly or through the libraries it links: the
# arrows between the libraries stay what their CMakeLists.txt say.
#   cmake -DSOURCE_DIR=<project> -P CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)

# The libraries are the folders of src/ and the rooms of src/platform/, each
# named by its path ("game", "platform/window"); brix::platform_window names
# the room platform/window.
file(GLOB folders RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/* ${SOURCE_DIR}/src/platform/*)
set(libraries)
foreach(folder IN LISTS folders)
  if(NOT EXISTS ${SOURCE_DIR}/src/${folder}/CMakeLists.txt)
    continue()
  endif()
  list(APPEND libraries ${folder})
  string(MAKE_C_IDENTIFIER ${folder} id)
  file(READ ${SOURCE_DIR}/src/${folder}/CMakeLists.txt text)
  # brix::<name> names a library of ours; the folder of brix::build_settings
  # is the generated "build/".
  string(REGEX MATCHALL "brix::[a-z_]+" deps "${text}")
  set(direct_${id})
  foreach(dep IN LISTS deps)
    string(REPLACE "brix::" "" dep ${dep})
    if(dep STREQUAL "build_settings")
      set(dep build)
    endif()
    string(REGEX REPLACE "^platform_" "platform/" dep ${dep})
    if(NOT dep STREQUAL folder)
      list(APPEND direct_${id} ${dep})
    endif()
  endforeach()
endforeach()

set(failures 0)
foreach(folder IN LISTS libraries)
  # Everything reachable from the folder's library.
  string(MAKE_C_IDENTIFIER ${folder} id)
  set(reach ${folder})
  set(queue ${direct_${id}})
  while(queue)
    list(POP_FRONT queue dep)
    if(NOT dep IN_LIST reach)
      list(APPEND reach ${dep})
      string(MAKE_C_IDENTIFIER ${dep} dep_id)
      list(APPEND queue ${direct_${dep_id}})
    endif()
  endwhile()

  # A folder's own files only: the rooms below it are libraries of their own.
  file(GLOB files ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(path IN LISTS files)
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line IN LISTS includes)
      # The header's folder: "game" of "game/Board.h", "platform/window" of
      # "platform/window/keys.h".
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_/]+)/[^/\"]+\".*" "\\1" target "${line}")
      if(NOT target IN_LIST reach)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${path})
        message(SEND_ERROR "${shown} includes \"${target}/...\", but the ${folder} library does not link ${target}")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) against the library graph")
endif()
list(LENGTH libraries count)
message(STATUS "includes follow the library graph in all ${count} libraries of src/")
