#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BRISELLA_PRESET=ci bash scripts/build.sh
echo "test: running every test"
# Tests that open a window get a virtual display; EGL surfaceless needs none.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset ci
fi
exec ctest --preset ci
