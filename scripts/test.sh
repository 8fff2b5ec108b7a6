#!/usr/bin/env bash
# Sets up, builds both presets (and the sanitizer build) and runs every test: native unit tests,
# the same under AddressSanitizer and UndefinedBehaviorSanitizer, the Windows build's tests and
# end-to-end tests under Wine, and a short run of every fuzz target. Ends with one line:
# "N passed, N failed".
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${QUILLET_JOBS:-$(nproc)}"
passed=0
failed=0
log_dir="$root/build/test-logs"

"$root/scripts/setup.sh" || { echo "0 passed, 1 failed"; exit 1; }
mkdir -p "$log_dir"

# Adds the counts of one ctest run (or one failed build) to the totals.
count_ctest() {
  local log="$1" line total bad
  line="$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)"
  if [ -z "$line" ]; then
    if grep -q "No tests were found" "$log"; then return; fi
    failed=$((failed + 1))
    return
  fi
  bad="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
  total="$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")"
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

run_preset() {
  local preset="$1"
  echo "== $preset: configure and build"
  if ! cmake --preset "$preset" -DQUILLET_WERROR=ON >"$log_dir/$preset-configure.log" 2>&1 ||
     ! cmake --build --preset "$preset" -j "$jobs" >"$log_dir/$preset-build.log" 2>&1; then
    tail -40 "$log_dir/$preset-configure.log" "$log_dir/$preset-build.log" 2>/dev/null
    echo "== $preset: build FAILED"
    failed=$((failed + 1))
    return
  fi
  echo "== $preset: test"
  ctest --preset "$preset" -j "$jobs" --timeout 300 >"$log_dir/$preset-test.log" 2>&1
  grep -E 'tests passed|\*\*\*|Not Run' "$log_dir/$preset-test.log" | tail -30
  count_ctest "$log_dir/$preset-test.log"
}

# Builds the fuzz preset and runs every fuzz target for a few seconds, as many at once as there are
# jobs, each over a scratch corpus seeded from fuzz/corpus. Each target is one test. The targets
# are taken from the sources, so one that did not build (nor any stale binary of it when the build
# failed), crashed, hung or stopped early counts as failed: a target passes only when it exits 0
# after libFuzzer's closing "Done N runs" line.
run_fuzz() {
  local seconds="${QUILLET_FUZZ_SECONDS:-8}" scratch="$root/build/fuzz/runs" source target
  local -a targets=()
  for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
  echo "== fuzz: configure and build"
  if ! cmake --preset fuzz -DQUILLET_WERROR=ON >"$log_dir/fuzz-configure.log" 2>&1 ||
     ! cmake --build --preset fuzz -j "$jobs" >"$log_dir/fuzz-build.log" 2>&1; then
    tail -40 "$log_dir/fuzz-configure.log" "$log_dir/fuzz-build.log" 2>/dev/null
    echo "== fuzz: build FAILED; its ${#targets[@]} targets count as failed"
    failed=$((failed + ${#targets[@]}))
    return
  fi
  echo "== fuzz: ${#targets[@]} targets, $seconds s each"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  # file_cipher_fuzz syncs every file it writes; a memory file system keeps that cheap.
  local tmp="${TMPDIR:-/tmp}"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp=/dev/shm; fi
  for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    (
      log="$log_dir/fuzz-$target.log"
      binary="$root/build/fuzz/fuzz/$target"
      corpora=("$scratch/$target")
      if [ -d "$root/fuzz/corpus/$target" ]; then corpora+=("$root/fuzz/corpus/$target"); fi
      mkdir -p "$scratch/$target"
      rc=1
      if [ -x "$binary" ]; then
        TMPDIR="$tmp" timeout $((seconds + 60)) "$binary" -max_total_time="$seconds" -timeout=10 \
          -artifact_prefix="$scratch/$target-" "${corpora[@]}" >"$log" 2>&1
        rc=$?
      else
        echo "not built: $binary" >"$log"
      fi
      if [ "$rc" -eq 0 ] && grep -qE '^Done [0-9]+ runs' "$log"; then
        echo "passed" >"$scratch/$target.result"
      else
        echo "failed" >"$scratch/$target.result"
      fi
    ) &
  done
  wait
  for target in "${targets[@]}"; do
    if [ "$(cat "$scratch/$target.result" 2>/dev/null)" = passed ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "== fuzz: $target FAILED (log: $log_dir/fuzz-$target.log)"
      grep -E 'ERROR|property broken|SUMMARY|artifact' "$log_dir/fuzz-$target.log" 2>/dev/null | head -5
    fi
  done
}

start=$SECONDS
run_preset native
run_preset sanitize
run_preset windows
run_fuzz
"$root/scripts/wine-run.sh" --shutdown >/dev/null 2>&1 || true
# The high-resolution cases run in a prefix of their own (tests/e2e/CMakeLists.txt).
QUILLET_WINEPREFIX="$root/build/windows/wineprefix-dpi" "$root/scripts/wine-run.sh" --shutdown >/dev/null 2>&1 || true
echo "== took $((SECONDS - start)) s; logs in $log_dir"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
