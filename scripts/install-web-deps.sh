#!/usr/bin/env bash
# Installs what the web build and its browser tests need, beside what install-deps.sh
# installs: Debian's emscripten, chromium, stb, optipng, advancecomp and zopfli (which make
# the page's pictures and gzip copies smaller), and the Debian sources of FreeType,
# HarfBuzz, FriBidi and pugixml, which are compiled for WebAssembly (emscripten's own ports
# would download).
# Optional, because the packages are large (about 1 GB); safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(emscripten chromium libstb-dev dpkg-dev optipng advancecomp zopfli)
SOURCES=(freetype pugixml harfbuzz fribidi)
SRC_DIR=build-web-src

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] && [ -z "$SUDO" ]; then
    echo "install-web-deps: run 'apt-get install ${missing[*]}' as root, then try again" >&2
    exit 1
  fi
  echo "install-web-deps: installing ${missing[*]}"
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The source packages come through a private apt state, so the machine's own sources list
# is left as it is.
need_src=()
for s in "${SOURCES[@]}"; do
  [ -f "$SRC_DIR/$s/.unpacked" ] || need_src+=("$s")
done
if [ ${#need_src[@]} -eq 0 ]; then
  echo "install-web-deps: emscripten, chromium and the web sources are in place"
  exit 0
fi

state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
mkdir -p "$state/parts" "$state/lists/partial" "$state/cache/archives/partial"
# The mirror and suite the machine installs from, so that the sources match the installed
# headers.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mirror=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -v security | head -n 1 || true)
if [ -z "$mirror" ]; then
  mirror=$(grep -hs '^deb ' /etc/apt/sources.list | awk '{print $2}' | grep -v security | head -n 1 || true)
fi
if [ -z "$mirror" ]; then
  echo "install-web-deps: no Debian mirror found in the apt sources of this machine" >&2
  exit 1
fi
cat >"$state/parts/sources.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$state/parts"
          -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache"
          -o APT::Sandbox::User=root)
echo "install-web-deps: fetching the Debian sources of ${need_src[*]}"
apt-get "${apt_opts[@]}" update -q >/dev/null
mkdir -p "$SRC_DIR"
for s in "${need_src[@]}"; do
  rm -rf "$SRC_DIR/$s" "$state/get"
  mkdir -p "$state/get"
  (cd "$state/get" && apt-get "${apt_opts[@]}" source --download-only -q "$s" >/dev/null)
  dsc=$(ls "$state/get"/"$s"_*.dsc | head -n 1)
  dpkg-source --no-check -x "$dsc" "$SRC_DIR/$s" >/dev/null
  # dpkg-source leaves copies of the upstream tarballs beside the tree.
  rm -f "$SRC_DIR/$s"_*.orig*.tar.* "$SRC_DIR/$s"_*.orig*.asc
  touch "$SRC_DIR/$s/.unpacked"
done
echo "install-web-deps: done (sources in $SRC_DIR/)"
