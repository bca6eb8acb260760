#!/bin/bash
# Peak resident memory of the game through the headless runner: over the whole two-round
# playthrough of scripts/make-loop-script.py (without its dumps), drawing, with llvmpipe's
# default threads and LP_NUM_THREADS=2; and without drawing by the number of rounds of the
# same loop (its ROUNDS table value), so that growth from round to round shows. Prints a
# markdown table (MB, from /usr/bin/time; REPEATS runs each, the largest kept).
#
#   bench/memory.sh [BUILD_DIR]      (default: build; ROUNDS="1 10 100", REPEATS=1)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=${1:-$here/../build}
runner=$build/apps/brisella-headless
[ -x "$runner" ] || { echo "memory.sh: $runner is missing; build the tree first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "memory.sh: /usr/bin/time is missing (scripts/install-deps.sh)" >&2; exit 1; }
rounds=${ROUNDS:-1 10 100}
repeats=${REPEATS:-1}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

peak() { # threads, runner arguments...: the largest peak RSS of REPEATS runs, in MB
    local t=$1 best=0 kb
    shift
    for _ in $(seq "$repeats"); do
        kb=$(peak_kb env $(threads_env "$t") "$runner" "$@")
        [ "${kb:-0}" -gt "$best" ] && best=$kb
    done
    awk -v kb="$best" 'BEGIN { printf "%.1f", kb / 1024 }'
}

loop_script 2 "$out/loop.json"
echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| what | peak RSS (MB) |"
echo "|---|---|"
echo "| playthrough (2 rounds), drawing headless, default threads | $(peak default --gl --seed 1 --script "$out/loop.json") |"
echo "| playthrough (2 rounds), drawing headless, LP_NUM_THREADS=2 | $(peak 2 --gl --seed 1 --script "$out/loop.json") |"
for r in $rounds; do
    loop_script "$r" "$out/rounds-$r.json"
    echo "| without drawing, rounds of the loop: $r | $(peak default --seed 1 --script "$out/rounds-$r.json") |"
done
