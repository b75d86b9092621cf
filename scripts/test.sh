#!/usr/bin/env bash
# Sets up the machine, builds the register with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every
# test. Exits non-zero when anything fails. OVRA_JOBS caps the parallel build and test jobs (default: every core).
# Prints how long the build took; ctest's own summary (its last line) says how long the tests took.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${OVRA_TEST_BUILD_DIR:-$root/build-test}"
jobs="${OVRA_JOBS:-$(nproc)}"

bash "$root/scripts/setup.sh"
source "$root/scripts/ccache_env.sh" "$root"

# A folder an older checkout set up with GCC starts afresh: the build uses Clang 16 now.
if grep -q '^CMAKE_CXX_COMPILER:' "$build/CMakeCache.txt" 2>/dev/null &&
  ! grep -q '^CMAKE_CXX_COMPILER:.*clang++-16$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
started=$(date +%s)
# Line tables only: enough for the sanitizers' stack traces, a fraction of full debug info to write and link.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DOVRA_SANITIZE=ON \
  -DOVRA_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$jobs"
built=$(date +%s)
echo "Build took $((built - started)) s with $jobs jobs."
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 600
