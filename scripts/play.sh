#!/usr/bin/env bash
# Installs what is missing, builds, and plays Brisella: in a window when there is a
# display, otherwise a headless demo playthrough that saves its screenshots in a folder.
# Stops with a non-zero exit code when a step fails. Arguments go to the window
# (bash scripts/play.sh --fullscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
# --web: build the page and serve it on this machine for a browser.
if [ "${1:-}" = "--web" ]; then
  if ! bash scripts/install-deps.sh || ! bash scripts/install-web-deps.sh; then
    echo "play: could not install the packages; see the lines above for what to do" >&2
    exit 1
  fi
  export NODE_PATH=/usr/share/nodejs
  if ! { cmake --preset web >/dev/null && cmake --build --preset web -j "$(bash scripts/jobs.sh)" --target brisella-web; }; then
    echo "play: the web build failed; see the lines above" >&2
    exit 1
  fi
  exec /usr/bin/python3 apps/web/serve.py build-web/apps/web "${BRISELLA_WEB_PORT:-8080}"
fi
# Only what playing needs: the packages for building and playing, and the three targets it
# runs (scripts/test.sh installs and builds the rest).
if ! bash scripts/install-deps.sh --play; then
  echo "play: could not install the packages; see the lines above for what to do" >&2
  exit 1
fi
if ! BRISELLA_PRESET=play bash scripts/build.sh; then
  echo "play: the build failed; see the lines above" >&2
  exit 1
fi
bin=build/apps
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: starting the game in a window (close it or press Ctrl+Q to quit; F11 for fullscreen)"
  exec "$bin/brisella" "$@"
fi
shots=build/demo-shots
echo "play: no display here, so a headless demo playthrough runs instead (scripts/demo-playthrough.json)"
if ! "$bin/brisella-headless" --gl --script scripts/demo-playthrough.json --out "$shots"; then
  echo "play: the demo playthrough reported a problem (above)" >&2
  exit 1
fi
echo "play: the screenshots and the state dump are in $shots/"
ls "$shots"
