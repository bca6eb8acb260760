#!/usr/bin/env bash
# Builds the sanitizer tree (AddressSanitizer, UndefinedBehaviorSanitizer with
# halt_on_error, LeakSanitizer) in build-asan/ and runs the unit, game, play and soak
# tests in it. Without a display, so that the window tests skip (X11 and the GL driver
# keep allocations of their own until exit). docs/sanitizers.md says how long it takes.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(bash scripts/jobs.sh)
start=$(date +%s)
cmake --preset asan
cmake --build --preset asan -j"$jobs"
built=$(date +%s)
echo "sanitize: built in $((built - start)) s; running the unit, game, play and soak tests"
env -u DISPLAY -u WAYLAND_DISPLAY ctest --preset asan -j"$jobs" -L '^(unit|game|play|soak)$'
echo "sanitize: tests ran in $(($(date +%s) - built)) s"
