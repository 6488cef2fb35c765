#!/usr/bin/env bash
# Builds the whole tree and runs the whole test suite under
# AddressSanitizer with UndefinedBehaviorSanitizer (build-asan), then under
# ThreadSanitizer (build-tsan). Any sanitizer report fails the run.
#
#   bash scripts/sanitize.sh [asan|tsan]...     (default: both)
#
# JOBS (default: all processors) bounds the build and the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
JOBS="${JOBS:-$(nproc)}"
bash scripts/setup.sh --sanitizers

# Each sanitizer prints its reports to the test's output; exit code 66 marks
# them, also in child processes whose own exit codes mean something (the
# database tool answers 1 for success, the runtimes' default failure code).
SUPP="$ROOT/tests/sanitizers"
export ASAN_OPTIONS="halt_on_error=1:exitcode=66:detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:exitcode=66:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:history_size=4:suppressions=$SUPP/tsan.supp"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"

# run <name> <build folder> <sanitizers>
run() {
  local name="$1" dir="$2" sanitize="$3"
  local start=$SECONDS
  echo "sanitize: $name: building in $dir"
  # -O1 keeps the instrumented tests quick while the stacks stay readable.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCORVANE_SANITIZE="$sanitize" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  local built=$SECONDS
  local args=(--test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 600)
  local rc=0
  ctest "${args[@]}" || rc=$?
  # A report that a test tolerated (a child process it expected to fail)
  # still fails the run.
  local log="$dir/Testing/Temporary/LastTest.log"
  if grep -qE '(Address|Leak|Thread|UndefinedBehavior)Sanitizer|: runtime error: ' "$log"; then
    echo "sanitize: $name: sanitizer reports in $log:" >&2
    grep -m 50 -nE '(Address|Leak|Thread|UndefinedBehavior)Sanitizer|: runtime error: ' "$log" >&2
    rc=1
  fi
  echo "sanitize: $name: build $((built - start)) s, tests $((SECONDS - built)) s"
  if [ $rc -ne 0 ]; then
    echo "sanitize: $name: FAILED" >&2
    return 1
  fi
}

steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(asan tsan)
for step in "${steps[@]}"; do
  case "$step" in
    asan) run "AddressSanitizer+UndefinedBehaviorSanitizer" build-asan address,undefined ;;
    tsan) run "ThreadSanitizer" build-tsan thread ;;
    *) echo "usage: sanitize.sh [asan|tsan]..." >&2; exit 2 ;;
  esac
done
