# tlm_folder_library(<name> [LINKS <lib>...] [EXCLUDE <regex>...])
# One static library per code folder from every .cpp/.c in it (recursively),
# linking the libraries below it (LINKS), so that the links state the direction
# between the subsystems.
function(tlm_folder_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "${_ex}")
  endforeach()
  if(NOT _srcs)
    # A folder without sources yet still gives a (static, empty) library, so
    # that its dependants link against it, and so that the one declared cycle
    # (level1 with operators) is a cycle of static libraries, which CMake allows.
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_empty} "// no sources yet\n")
    set(_srcs ${_empty})
  endif()
  add_library(${name} STATIC ${_srcs})
  # Headers are included by their path from the repository root, so the root
  # is the only include folder a library exports.
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(TLM_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM tlm_library_pch)
  endif()
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
endfunction()

# tlm_library_pch()
# With TLM_PRECOMPILED_HEADERS, the library that makes the precompiled header
# of the folder libraries (the standard headers most of their sources
# include), which all of them reuse; it compiles as they do.
function(tlm_library_pch)
  if(NOT TLM_PRECOMPILED_HEADERS)
    return()
  endif()
  set(_unit ${CMAKE_CURRENT_BINARY_DIR}/tlm_library_pch.cpp)
  file(CONFIGURE OUTPUT ${_unit} CONTENT "// The unit that makes the precompiled header of the libraries.\n")
  add_library(tlm_library_pch STATIC ${_unit})
  target_include_directories(tlm_library_pch PUBLIC ${CMAKE_SOURCE_DIR})
  target_precompile_headers(tlm_library_pch PRIVATE
    <algorithm> <cmath> <cstdio> <cstdlib> <cstring> <ostream> <sstream> <string> <vector>)
endfunction()

# tlm_test_settings(<target>)
# What every GoogleTest program compiles with: the paths of the fixtures and
# of the build, no optimisation (a test's own code only checks, and its build
# is the longest part of the test build, while the libraries it tests keep
# the build's level) and, with TLM_PRECOMPILED_HEADERS, the precompiled
# GoogleTest header and the standard headers most tests include (made once,
# by tlm_test_pch).  The sanitizers of the build apply as everywhere.
function(tlm_test_settings target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    TLM_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    TLM_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_compile_options(${target} PRIVATE -O0)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  if(TLM_PRECOMPILED_HEADERS AND NOT target STREQUAL "tlm_test_pch")
    target_precompile_headers(${target} REUSE_FROM tlm_test_pch)
  endif()
endfunction()

# tlm_test_pch()
# With TLM_PRECOMPILED_HEADERS, the library that makes the precompiled header
# of the GoogleTest programs, which all of them reuse.
function(tlm_test_pch)
  if(NOT TLM_PRECOMPILED_HEADERS)
    return()
  endif()
  set(_unit ${CMAKE_CURRENT_BINARY_DIR}/tlm_test_pch.cpp)
  file(CONFIGURE OUTPUT ${_unit} CONTENT "// The unit that makes the precompiled header of the tests.\n")
  add_library(tlm_test_pch STATIC ${_unit})
  tlm_test_settings(tlm_test_pch)
  target_precompile_headers(tlm_test_pch PRIVATE
    <gtest/gtest.h> <cmath> <cstring> <filesystem> <fstream> <functional> <sstream> <string> <vector>)
endfunction()

# tlm_test_folder(<folder> <label> <libs>...)
# One GoogleTest executable per test folder, from every .cpp in it.
function(tlm_test_folder folder label)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  set(_exe test_${folder})
  add_executable(${_exe} ${_srcs})
  target_link_libraries(${_exe} PRIVATE ${ARGN})
  tlm_test_settings(${_exe})
  gtest_discover_tests(${_exe}
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 60)
endfunction()

# tlm_program_libs(<out-var> <source>)
# The libraries a stand-alone program (fuzz target, tool, benchmark) links:
# a source named mev_* belongs to the simulation runtime, any other to tlmp.
function(tlm_program_libs out src)
  get_filename_component(_n ${src} NAME_WE)
  if(_n MATCHES "^mev_")
    set(${out} mev_runtime_all mev_qxmodel PARENT_SCOPE)
  else()
    set(${out} tlm_all PARENT_SCOPE)
  endif()
endfunction()

# tlm_check_grammar_tokens(<library> <bison-target> <api-prefix>)
# Compiles into <library> a unit that fails the build unless the grammar of
# BISON_TARGET(<bison-target> ...) declares exactly the scanner's tokens
# (level0/scan/scan_tokens.h), names and codes: see
# level0/scan/scan_token_check.h.  <api-prefix> is the grammar's
# `%define api.prefix`, such as tlm0_yy.  Every grammar that reads the
# scanner's tokens is checked this way.
function(tlm_check_grammar_tokens library bison_target prefix)
  string(TOUPPER ${prefix} _upper)
  set(_header ${BISON_${bison_target}_OUTPUT_HEADER})
  set(_unit ${CMAKE_CURRENT_BINARY_DIR}/${bison_target}_token_check.cpp)
  file(CONFIGURE OUTPUT ${_unit} CONTENT
"// Written by tlm_check_grammar_tokens: the grammar's tokens are the scanner's.
#include \"${_header}\"
#include \"level0/scan/scan_token_check.h\"

SCAN_TOKEN_CHECK_GRAMMAR(${prefix}, ${_upper})
")
  target_sources(${library} PRIVATE ${_unit})
  # The unit includes the generated header.
  set_source_files_properties(${_unit} PROPERTIES OBJECT_DEPENDS ${_header})
endfunction()
