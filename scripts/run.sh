#!/usr/bin/env bash
# Sets up the machine, builds the register and starts it. OVRA_JOBS caps the parallel build jobs (default: every
# core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${OVRA_BUILD_DIR:-$root/build}"
jobs="${OVRA_JOBS:-$(nproc)}"

bash "$root/scripts/setup.sh"
source "$root/scripts/ccache_env.sh" "$root"
# A folder an older checkout set up with GCC starts afresh: the build uses Clang 16 now.
if grep -q '^CMAKE_CXX_COMPILER:' "$build/CMakeCache.txt" 2>/dev/null &&
  ! grep -q '^CMAKE_CXX_COMPILER:.*clang++-16$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVRA_BUILD_TESTS=OFF -DOVRA_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$jobs" --target Ovra_POS

launcher=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running on a virtual X server."
  launcher=(xvfb-run -a -s "-screen 0 1600x1000x24")
fi
# Without a configured API the register talks to the demo backend: the fake staff API on this machine, seeded with a
# demo business. It stops when the register exits.
if [ -z "${OVRA_API_BASE_URL:-}" ]; then
  cmake --build "$build" --parallel "$jobs" --target ovra_fake_api_server
  fake_log="$(mktemp)"
  "$build/bin/ovra_fake_api_server" 0 >"$fake_log" 2>&1 &
  fake_pid=$!
  trap 'kill "$fake_pid" 2>/dev/null || true; rm -f "$fake_log"' EXIT
  for _ in $(seq 1 100); do
    grep -q '^Pairing code' "$fake_log" && break
    kill -0 "$fake_pid" 2>/dev/null || { cat "$fake_log"; echo "The demo backend did not start." >&2; exit 1; }
    sleep 0.1
  done
  OVRA_API_BASE_URL="$(sed -n 's/^Fake API listening on //p' "$fake_log")"
  export OVRA_API_BASE_URL
  # The owner's e-mail sign-in (pairing from the owner's account) uses the demo sign-in service beside it; the codes
  # it "e-mails" are printed in this console.
  if [ -z "${OVRA_AUTH_URL:-}" ]; then
    OVRA_AUTH_URL="$(sed -n 's/^Fake sign-in listening on //p' "$fake_log")"
    OVRA_AUTH_CLIENT_KEY="$(sed -n 's/^Sign-in client key: //p' "$fake_log")"
    export OVRA_AUTH_URL OVRA_AUTH_CLIENT_KEY
    tail -n 0 --pid="$fake_pid" -f "$fake_log" | grep --line-buffered '^Owner sign-in code' &
  fi
  # The register pairs for real through its pairing page: the person types the demo business's code there. The
  # pairing is kept in this process's memory only (OVRA_DEMO_BACKEND), so every run starts unpaired.
  pairing_code="$(sed -n 's/^Pairing code: //p' "$fake_log")"
  export OVRA_DEMO_BACKEND=1
  cat "$fake_log"
  echo
  echo "=================================================================="
  echo "  PAIRING CODE:  ${pairing_code}"
  echo "  On the register choose \"Type the code\" and type it (or paste it)."
  echo "=================================================================="
  echo
  "${launcher[@]}" "$build/bin/Ovra_POS" "$@"
else
  exec "${launcher[@]}" "$build/bin/Ovra_POS" "$@"
fi
