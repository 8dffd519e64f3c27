# SPDX-License-Identifier: MIT
# One interface target carries the warning set, so every target of ours gets
# the same flags and third-party code found through find_package does not.
add_library(brix_warnings INTERFACE)
target_compile_options(brix_warnings INTERFACE
  -Wall -Wextra -Wnon-virtual-dtor -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local>)
if(BRIX_WERROR)
  target_compile_options(brix_warnings INTERFACE -Werror)
endif()

# brix_library(<folder> SOURCES ... DEPS ...): the library of one folder of src/.
# Headers are included as "<folder>/<file>.h" from src/.
function(brix_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(target brix_${folder})
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE brix_warnings ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  add_library(brix::${folder} ALIAS ${target})
endfunction()

# brix_test(<name> SOURCES ... DEPS ...): one GoogleTest program, its cases registered with CTest.
function(brix_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock brix_warnings)
  # GoogleTest's headers are most of a test file's compile time; every test
  # program shares one precompiled copy of them.
  if(TARGET brix_test_pch)
    target_precompile_headers(${name} REUSE_FROM brix_test_pch)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120)
  # The programs of each label, for targets that build only some suites.
  foreach(label IN LISTS ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY BRIX_TEST_PROGRAMS_${label} ${name})
  endforeach()
endfunction()
