#!/usr/bin/env bash
# Installs the Debian packages Brisella needs. With --play only what building and playing
# need (scripts/play.sh); without it those and what the tests, benchmarks, fuzzing and the
# package checks add (scripts/test.sh). Safe to run again: only missing packages are
# installed.
set -euo pipefail

# Building the game, its headless runner and its asset pack, and playing them.
PLAY_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libpng-dev zlib1g-dev libfreetype-dev libpugixml-dev nlohmann-json3-dev
  libharfbuzz-dev libfribidi-dev
  libsdl2-dev libsdl2-mixer-dev libsndfile1-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless
  # The asset pack's generator: pictures, voices, music and the fonts it packs. fonttools
  # takes munkres or scipy; munkres is small, scipy brings about 350 MB with it.
  python3 python3-cairo python3-gi python3-gi-cairo gir1.2-pango-1.0 python3-fonttools python3-munkres
  espeak-ng sox libsox-fmt-mp3 lame festival festvox-us-slt-hts
  fonts-liberation2 fonts-dejavu-core fonts-liberation
  fonts-noto-core fonts-noto-cjk
  # The voices of the other languages: festival's Russian voice and espeak-ng's data.
  festvox-ru espeak-ng-data
)

# What testing adds: the test and benchmark libraries, a virtual display for the window
# tests, clang for fuzzing, the package and desktop-file checks, and the benchmark tools.
TEST_PACKAGES=(
  git
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  clang libclang-rt-14-dev
  clang-format-14
  dpkg-dev desktop-file-utils appstream
  time valgrind
)

case "${1:-}" in
  --play) PACKAGES=("${PLAY_PACKAGES[@]}") ;;
  "") PACKAGES=("${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "install-deps: unknown argument \"$1\" (--play for building and playing only)" >&2; exit 2 ;;
esac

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
