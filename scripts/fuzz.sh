#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz) and runs each from its seeds for a
# bounded time. A crash, leak, time-out or memory overrun fails the run; the
# input that caused it is kept under build-fuzz/fuzz/artifacts/<target>/.
# Once fixed, copy that input to tests/fuzz/regressions/<target>/ so that the
# normal test suite replays it.
#
#   bash scripts/fuzz.sh [target]...       (default: every target)
#
# FUZZ_TIME (seconds per target, default 60), FUZZ_RSS_MB (default 2048) and
# JOBS (build, default: all processors). The targets run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"
FUZZ_TIME="${FUZZ_TIME:-60}"
FUZZ_RSS_MB="${FUZZ_RSS_MB:-2048}"
ALL_TARGETS=(sitefile capability archive)
bash scripts/setup.sh --sanitizers

DIR=build-fuzz
OUT="$DIR/fuzz"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${ALL_TARGETS[@]}")

start=$SECONDS
CC=clang-14 CXX=clang++-14 cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCORVANE_SANITIZE=address,undefined -DCORVANE_FUZZ=ON >/dev/null
cmake --build "$DIR" -j "$JOBS" --target "${targets[@]/#/fuzz_}"
echo "fuzz: build $((SECONDS - start)) s"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# The corpus of each target grows in the build folder from run to run; the
# seeds (CMake lists them in <target>.seeds) are copied in afresh each time.
pids=()
for t in "${targets[@]}"; do
  corpus="$OUT/corpus/$t"
  seeds="$OUT/seeds/$t"
  rm -rf "$seeds" "$OUT/artifacts/$t"
  mkdir -p "$corpus" "$seeds" "$OUT/artifacts/$t"
  IFS=";" read -r -a seed_paths <"$OUT/$t.seeds" || true  # one line, no newline
  n=0
  for p in "${seed_paths[@]}"; do
    [ -e "$p" ] || continue
    while IFS= read -r -d '' f; do
      n=$((n + 1))
      cp "$f" "$seeds/$n-$(basename "$f")"
    done < <(find "$p" -type f ! -name '.*' -print0)
  done
  (
    t0=$SECONDS
    rc=0
    "$OUT/fuzz_$t" -max_total_time="$FUZZ_TIME" -rss_limit_mb="$FUZZ_RSS_MB" -timeout=20 \
      -print_final_stats=1 -artifact_prefix="$OUT/artifacts/$t/" "$corpus" "$seeds" \
      >"$OUT/$t.log" 2>&1 || rc=$?
    echo "$rc $((SECONDS - t0))" >"$OUT/$t.result"
  ) &
  pids+=($!)
done
for p in "${pids[@]}"; do
  wait "$p"
done

failed=0
for t in "${targets[@]}"; do
  read -r rc secs <"$OUT/$t.result"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$OUT/$t.log")
  if [ "$rc" -eq 0 ]; then
    echo "fuzz: $t: clean, ${runs:-?} runs in $secs s"
    continue
  fi
  failed=1
  echo "fuzz: $t: FAILED (exit $rc) after $secs s; log $OUT/$t.log" >&2
  grep -E 'ERROR|SUMMARY|runtime error|what\(\)|Test unit written' "$OUT/$t.log" | head -20 >&2 || true
done
echo "fuzz: total $((SECONDS - start)) s"
exit $failed
