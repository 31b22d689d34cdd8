#!/usr/bin/env bash
# Installs the Debian packages Decant needs to build, play and test. Idempotent: packages already
# present are skipped, and apt is not touched at all when nothing is missing. Works as root or
# through sudo. Boost comes as libboost1.81-dev, which conflicts with Debian's default libboost-dev
# (1.74): pick that one only.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  libsdl2-dev libsdl2-ttf-dev
  nlohmann-json3-dev libstb-dev
  libssl-dev openssl libsqlite3-dev
  libboost1.81-dev
  libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-quicksand fonts-dejavu-core
  xvfb xauth xfonts-base
  clang-14 libclang-rt-14-dev python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo available" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
