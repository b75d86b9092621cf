#!/usr/bin/env bash
# Sets up the machine, builds the register and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${OVRA_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVRA_BUILD_TESTS=OFF -DOVRA_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target Ovra_POS

launcher=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running on a virtual X server."
  launcher=(xvfb-run -a -s "-screen 0 1600x1000x24")
fi
exec "${launcher[@]}" "$build/bin/Ovra_POS" "$@"
