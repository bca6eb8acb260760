#!/bin/bash
# Every benchmark of the game in one run, one after the other so that none disturbs
# another: the sprites against the raw floor (run.sh), what the driver's fast path needs
# (variants.sh), each scene (scenes.sh), the whole game moment by moment (playthrough.sh),
# start-up and instructions a frame (startup.sh, callgrind.sh) and memory (memory.sh).
# Writes one markdown report, with the machine and the load before and after each part;
# docs/performance.md keeps the figures of such a run.
#
#   bench/report.sh [BUILD_DIR] > report.md     (default: build; about 20 minutes)
#   PARTS="run scenes" bench/report.sh           (only some parts)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=$(cd "${1:-$here/../build}" && pwd) || { echo "report.sh: no build tree; build it first" >&2; exit 1; }
parts=${PARTS:-run variants scenes playthrough startup callgrind memory}
need_display "$0" "$@"

load() { cut -d' ' -f1-3 /proc/loadavg; }
mesa=$(RAW_FLOOR_INFO=1 "$build/bench/raw_floor" --n 1 --frames 1 --warmup 1 2>/dev/null | sed -n 's/^# //p' | head -3)

echo "# Benchmark report, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
echo "- machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)"
echo "- system: $(. /etc/os-release && echo "$PRETTY_NAME"), commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?')"
while read -r l; do [ -n "$l" ] && echo "- $l"; done <<<"$mesa"
status=0
for p in $parts; do
    script=$here/$p.sh
    echo
    echo "## $p.sh"
    echo
    if [ ! -x "$script" ]; then echo "(no $p.sh in this tree)"; continue; fi
    echo "started $(date -u '+%H:%M UTC'), load $(load)"
    echo
    start=$(date +%s)
    # startup.sh's own callgrind of the launch is left to callgrind.sh, which does every scene.
    CALLGRIND=0 "$script" "$build" || { echo "($p.sh failed)"; status=1; }
    echo
    echo "ended after $(( $(date +%s) - start )) s, load $(load)"
    echo "$p.sh done" >&2
done
exit $status
