# Instrumented builds, each in a build folder of its own (scripts/sanitize.sh).
#
#   -DCORVANE_SANITIZE=address,undefined   or   -DCORVANE_SANITIZE=thread
#       the whole tree, tests included, with those sanitizers; any report
#       ends the process, so a test with a report fails.
#   -DCORVANE_FUZZ=ON (clang only, with CORVANE_SANITIZE=address,undefined)
#       also the libFuzzer binaries of tests/fuzz; the libraries get the
#       coverage hooks libFuzzer steers by.
#
# Benchmarks are left out of instrumented builds: their figures would mean
# nothing there.

set(CORVANE_SANITIZE "" CACHE STRING "Sanitizers for the whole tree, e.g. address,undefined or thread")
option(CORVANE_FUZZ "Build the libFuzzer targets of tests/fuzz (clang)" OFF)

if(CORVANE_SANITIZE)
  if(CORVANE_SANITIZE MATCHES "thread" AND CORVANE_SANITIZE MATCHES "address")
    message(FATAL_ERROR "CORVANE_SANITIZE: thread and address cannot be combined")
  endif()
  add_compile_options(-fsanitize=${CORVANE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${CORVANE_SANITIZE})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's instrumentation makes -Wmaybe-uninitialized report false cases
    # inside the standard library (its manual warns of it); the normal build
    # keeps the warning.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

if(CORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CORVANE_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  if(NOT CORVANE_SANITIZE MATCHES "address")
    message(FATAL_ERROR "CORVANE_FUZZ needs -DCORVANE_SANITIZE=address,undefined")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
