# Shared helpers for the project's libraries, tests and benchmarks.

set(CORVANE_SRC_ROOT "${PROJECT_SOURCE_DIR}/src")
set(CORVANE_TEST_OUTPUT_DIR "${CMAKE_BINARY_DIR}/tests")
set(CORVANE_SCHEMA_SQL "${PROJECT_SOURCE_DIR}/resources/db/schema.sql")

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
