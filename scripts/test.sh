#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test: the whole
# suite, the same tests under the sanitizers, and the browser build's tests. Stops with a
# non-zero exit code at the first step that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Every C and C++ source as .clang-format lays it out (scripts/format.sh mends them).
bash scripts/check-format.sh
BRISELLA_PRESET=ci bash scripts/build.sh
jobs=$(bash scripts/jobs.sh)
echo "test: running every test ($jobs at a time)"
# Tests that open a window get a virtual display; EGL surfaceless needs none.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset ci -j "$jobs"
else
  ctest --preset ci -j "$jobs"
fi
# The sanitizer tree over the unit, game, play and soak tests (docs/sanitizers.md).
bash scripts/sanitize.sh
# The page and its browser tests: their packages are large, so they install in a step of
# their own (docs/web.md).
bash scripts/install-web-deps.sh
bash scripts/test-web.sh
