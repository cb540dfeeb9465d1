#!/usr/bin/env bash
# Sets the machine up, builds everything with warnings as errors and runs the whole test suite:
# the normal build, the AddressSanitizer/UBSan build, the ThreadSanitizer build on the threaded
# tests, and each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
fuzz_seconds=${QUARN_FUZZ_SECONDS:-20}

step() { printf '\n=== %s\n' "$*"; }

step "build (warnings as errors)"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
step "tests"
ctest --preset ci -j "$jobs"

step "build with AddressSanitizer + UBSan"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
step "tests under AddressSanitizer + UBSan"
ctest --preset asan -j "$jobs" -LE no-asan

step "build with ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
step "threaded tests under ThreadSanitizer"
ctest --preset tsan -j "$jobs" --no-tests=ignore

step "fuzz targets, ${fuzz_seconds}s each"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target quarn_fuzzers
while read -r fuzzer corpus; do
  [[ -n "$fuzzer" ]] || continue
  work=$(mktemp -d)
  # shellcheck disable=SC2086
  "$fuzzer" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 "$work" $corpus \
    >"$work.log" 2>&1 || { cat "$work.log"; echo "fuzzer failed: $fuzzer"; exit 1; }
  tail -n 1 "$work.log"
  rm -rf "$work" "$work.log"
done < build/fuzz/fuzzers.txt

step "all tests passed"
