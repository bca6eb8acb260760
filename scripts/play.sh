#!/usr/bin/env bash
# Installs what is missing, builds, and plays Brisella: in a window when there is a
# display, otherwise a short headless run that says what it did.
set -uo pipefail
cd "$(dirname "$0")/.."
# --web: build the page and serve it on this machine for a browser.
if [ "${1:-}" = "--web" ]; then
  if ! bash scripts/install-deps.sh || ! bash scripts/install-web-deps.sh; then
    echo "play: could not install the packages; see the lines above for what to do" >&2
    exit 0
  fi
  export NODE_PATH=/usr/share/nodejs
  if ! { cmake --preset web >/dev/null && cmake --build --preset web -j "$(nproc)" --target brisella-web; }; then
    echo "play: the web build failed; see the lines above" >&2
    exit 0
  fi
  exec /usr/bin/python3 apps/web/serve.py build-web/apps/web "${BRISELLA_WEB_PORT:-8080}"
fi
if ! bash scripts/install-deps.sh; then
  echo "play: could not install the packages; see the lines above for what to do" >&2
  exit 0
fi
if ! bash scripts/build.sh; then
  echo "play: the build failed; see the lines above" >&2
  exit 0
fi
bin=build/apps
if [ -x "$bin/brisella" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  echo "play: starting the game in a window (close the window to quit)"
  exec "$bin/brisella" "$@"
fi
if [ -x "$bin/brisella-headless" ]; then
  if [ -x "$bin/brisella" ]; then
    echo "play: no display here, so the game runs headless; run build/apps/brisella on a desktop to play in a window"
  fi
  "$bin/brisella-headless" "$@" || echo "play: the headless run reported a problem (above)"
  exit 0
fi
echo "play: the game cannot be played yet: the engine and its tests are built; run scripts/test.sh to see them pass"
exit 0
