#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Brisella need.
# Safe to run again: only missing packages are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libfreetype-dev libpugixml-dev nlohmann-json3-dev
  libsdl2-dev libsdl2-mixer-dev libsndfile1-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless
  python3 python3-cairo
  espeak-ng sox libsox-fmt-mp3 lame
  fonts-liberation2 fonts-dejavu-core
  fonts-liberation
  xvfb xauth
  clang libclang-rt-14-dev
  clang-format-14
  libharfbuzz-dev libfribidi-dev
  python3-gi python3-gi-cairo gir1.2-pango-1.0 python3-fonttools
  fonts-noto-core fonts-noto-cjk festival festvox-us-slt-hts
  dpkg-dev desktop-file-utils appstream
  time valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is already installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: these packages are missing and there is no sudo to install them:" >&2
    echo "  ${missing[*]}" >&2
    echo "install-deps: run 'apt-get install ${missing[*]}' as root, then try again" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
