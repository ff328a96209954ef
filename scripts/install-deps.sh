#!/usr/bin/env bash
# Installs the Debian packages the build needs. Idempotent: quiet and quick
# when everything is already present.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.1-0-dev zlib1g-dev liblz4-dev
  libtinyxml-dev librapidxml-dev libcurl4-openssl-dev libdw-dev
  libstb-dev libtinyexr-dev libimgui-dev libbullet-dev
  rapidjson-dev libsdl2-dev
  python3 unicode-data
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
