#!/usr/bin/env bash
# Builds the benchmarks in a Release tree and runs every one at its default size, one after another, pinned to two
# cores (OVRA_BENCH_CORES, default 0,1: keep them free of other work), printing each table and keeping them all in
# <build>/bench-results.txt. OVRA_BENCH_ONLY=name runs the benchmarks whose name holds it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${OVRA_BENCH_BUILD_DIR:-$root/build-release}"
cores="${OVRA_BENCH_CORES:-0,1}"
only="${OVRA_BENCH_ONLY:-}"

bash "$root/scripts/setup.sh"
source "$root/scripts/ccache_env.sh" "$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVRA_SANITIZE=OFF -DOVRA_BUILD_TESTS=OFF
cmake --build "$build" --target ovra_benchmarks ovra_fake_api_server --parallel "${OVRA_JOBS:-$(nproc)}"

results="$build/bench-results.txt"
{
  echo "Benchmarks on cores $cores of $(nproc), $(date -u '+%Y-%m-%d %H:%M UTC')"
  grep -m1 'model name' /proc/cpuinfo || true
} | tee "$results"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
for bench in "$build"/bench/*/bench_*; do
  [[ -x "$bench" && -f "$bench" ]] || continue
  name="$(basename "$bench")"
  [[ -z "$only" || "$name" == *"$only"* ]] || continue
  echo "== $name" | tee -a "$results"
  taskset -c "$cores" "$bench" 2>&1 | tee -a "$results"
done
