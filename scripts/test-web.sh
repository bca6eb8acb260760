#!/usr/bin/env bash
# Builds the page (preset web, build-web/) and runs its browser tests (label web) in
# headless Chromium. Needs scripts/install-web-deps.sh first; without Chromium the
# browser tests are skipped with a line saying so.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v emcc >/dev/null 2>&1; then
  echo "test-web: emscripten is not installed; run scripts/install-web-deps.sh" >&2
  exit 1
fi
# Debian's emcc needs Debian's node modules whatever node comes first on PATH.
export NODE_PATH=/usr/share/nodejs
echo "test-web: configuring and building the page (preset web)"
cmake --preset web >/dev/null
cmake --build --preset web -j "$(bash scripts/jobs.sh)"
echo "test-web: running the browser tests"
exec ctest --preset web
