# Shared helpers for the project's libraries, tests and benchmarks.

set(CORVANE_SRC_ROOT "${PROJECT_SOURCE_DIR}/src")
set(CORVANE_TEST_OUTPUT_DIR "${CMAKE_BINARY_DIR}/tests")
set(CORVANE_SCHEMA_SQL "${PROJECT_SOURCE_DIR}/resources/db/schema.sql")

include("${CMAKE_CURRENT_LIST_DIR}/Sanitize.cmake")

# corvane_library(<name> SOURCES ... [LIBS ...])
# A static library of one subsystem or platform layer. Headers are included
# relative to src/, e.g. #include "module/Log/LogService.h".
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${CORVANE_SRC_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} Threads::Threads)
endfunction()

# corvane_test(<name> SOURCES ... [LIBS ...] [QT])
# GoogleTest binaries are discovered per test; QT marks a Qt Test binary,
# run as one CTest entry on the offscreen platform.
function(corvane_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CORVANE_TEST_OUTPUT_DIR}")
  target_include_directories(${name} PRIVATE "${CORVANE_SRC_ROOT}" "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CORVANE_SCHEMA_SQL="${CORVANE_SCHEMA_SQL}"
    CORVANE_BIN_DIR="${CORVANE_BIN_DIR}"
    CORVANE_SQLITE3_SHELL="${SQLITE3_SHELL}")
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt5::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# corvane_bench(<name> SOURCES ... [LIBS ...])
# Built by the normal build, not part of the test run.
function(corvane_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_include_directories(${name} PRIVATE "${CORVANE_SRC_ROOT}" "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CORVANE_SCHEMA_SQL="${CORVANE_SCHEMA_SQL}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# corvane_glob_library(<name> [LIBS ...])
# A library of every .cpp in the current directory; used where several
# developers add files to one subsystem directory.
function(corvane_glob_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER srcs EXCLUDE REGEX "/\\.#")
  if(srcs)
    corvane_library(${name} SOURCES ${srcs} LIBS ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CORVANE_SRC_ROOT}")
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# corvane_tests_from_dir(LIBS ... [EXTRA ...])
# One test executable per test_*.cpp in the current directory (named
# <folder>_<file>), so that one
# file being edited does not hold back the others. EXTRA sources (fixtures)
# are compiled into each.
function(corvane_tests_from_dir)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  # Target names carry the folder below tests/ so that test_x.cpp may exist
  # in several folders: tests/module/Public/test_handle.cpp -> module_Public_test_handle.
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(t IN LISTS tests)
    get_filename_component(stem "${t}" NAME_WE)
    corvane_test(${prefix}_${stem} SOURCES ${t} ${ARG_EXTRA} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
