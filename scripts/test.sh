#!/usr/bin/env bash
# Sets up, builds both presets (and the sanitizer build) and runs every test: native unit tests,
# the same under AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build's tests and
# end-to-end tests under Wine. Ends with one line: "N passed, N failed".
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

start=$SECONDS
run_preset native
run_preset sanitize
run_preset windows
"$root/scripts/wine-run.sh" --shutdown >/dev/null 2>&1 || true
echo "== took $((SECONDS - start)) s; logs in $log_dir"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
