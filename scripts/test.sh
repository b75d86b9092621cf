#!/usr/bin/env bash
# Sets up the machine, builds the register with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every
# test. Exits non-zero when anything fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${OVRA_TEST_BUILD_DIR:-$root/build-test}"
jobs="$(nproc)"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DOVRA_SANITIZE=ON -DOVRA_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$jobs"
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 600
