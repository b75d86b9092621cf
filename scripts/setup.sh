#!/usr/bin/env bash
# Installs every Debian package the register needs to build, run and test. Idempotent: when everything is
# present it does nothing; otherwise it refreshes the package lists once and installs what is missing.
set -euo pipefail

packages=(
  build-essential clang-16 libclang-rt-16-dev cmake ninja-build ccache lld mold pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  qcoro-qt6-dev nlohmann-json3-dev libsqlite3-dev sqlite3
  qtkeychain-qt6-dev libsecret-1-0
  libqrencode-dev libzxing-dev
  qt6-multimedia-dev qt6-connectivity-dev qt6-httpserver-dev qt6-websockets-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zbar-tools poppler-utils qpdf
  fonts-dejavu-core fonts-noto-color-emoji xvfb xauth
  fonttools python3-brotli
  python3 clang-format-16
)
# npm fetches the font packages; a Node.js from elsewhere may already bring it.
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Fonts embedded by the build (fetched and converted once; skipped without a network).
bash "$(dirname "${BASH_SOURCE[0]}")/fetch_assets.sh" || echo "fetch_assets failed; the app will use the system font" >&2
