#!/usr/bin/env bash
# Configures and builds the default build tree (build/): engine, game, Java side, asset
# pack, hosts, tests and benchmarks; BRISELLA_PRESET picks another preset (ci: the same
# with warnings as errors; play: only the game, the runner and the asset pack). Extra
# arguments go to `cmake --build`.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${BRISELLA_PRESET:-default}
jobs=$(bash scripts/jobs.sh)
echo "build: configuring (preset $preset)"
cmake --preset "$preset" >/dev/null
echo "build: compiling with $jobs jobs (the asset pack is generated on the first build)"
cmake --build --preset "$preset" -j "$jobs" "$@"
