#!/bin/bash
# Instructions a frame of each scene under valgrind's callgrind, so that a change that
# costs shows as a count that load on the machine does not move. Each scene runs headless
# with drawing (LP_NUM_THREADS=0, so the driver's pixel work is counted on the one thread),
# with a fixed seed. Callgrind collects only inside the director's frame and writes a
# profile as each frame begins (part N+1 holds frame N), so the launch and the first SKIP frames (uploads, the
# driver's shader compiles, entry animations) are left out by taking frames SKIP+1 ..
# SKIP+COUNT. Prints a markdown table: instructions a frame, and those in our own
# sources (engine/ and Classes/, functions' own instructions; library code inlined into
# them is not counted).
#
#   bench/callgrind.sh [BUILD_DIR] [SCENE...]   (default: build, every scene the runner's
#                                               --scene knows)
#   SKIP=30 COUNT=20 JOBS=3 by default; KEEP=DIR keeps the profiles there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=${1:-$here/../build}
shift || true
runner=$build/apps/brisella-headless
[ -x "$runner" ] || { echo "callgrind.sh: $runner is missing; build the tree first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 1; }
scenes=("$@")
if [ ${#scenes[@]} -eq 0 ]; then
    read -r -a scenes <<<"$(runner_scenes "$runner")"
fi
skip=${SKIP:-30} count=${COUNT:-20} jobs=${JOBS:-3}
out=${KEEP:-$(mktemp -d)}
mkdir -p "$out"

profile() { # scene: one run, frame N's profile in $out/SCENE.(N+1)
    LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no \
        --toggle-collect='engine::Director::mainLoop(*' --dump-before='engine::Director::mainLoop(float)' \
        --callgrind-out-file="$out/$1" "$runner" --gl --seed 1 --scene "$1" --frames $((skip + count + 1)) \
        >"$out/$1.log" 2>&1 || { echo "callgrind.sh: the run of $1 failed (see $out/$1.log)" >&2; return 1; }
}
export -f profile
export out runner skip count
printf '%s\n' "${scenes[@]}" | xargs -P "$jobs" -I{} bash -c 'profile {}'

# A profile's total, and the instructions of the functions in our own source files.
total() { sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$1" | head -1; }
ours() {
    callgrind_annotate --inclusive=no --threshold=100 --auto=no "$1" 2>/dev/null |
        awk '/%\) +([^ ]*\/)?(engine|Classes)\// { gsub(",", "", $1); s += $1 } END { printf "%.0f", s }'
}
echo "# $(date -u '+%Y-%m-%d %H:%M UTC'); frames $((skip + 1)) to $((skip + count)), LP_NUM_THREADS=0, --seed 1"
echo "| scene | instructions a frame | in our own code | share |"
echo "|---|---|---|---|"
for s in "${scenes[@]}"; do
    all=0 own=0
    for f in $(seq $((skip + 1)) $((skip + count))); do
        p=$out/$s.$((f + 1))
        [ -s "$p" ] || { echo "callgrind.sh: no profile of frame $f of $s" >&2; exit 1; }
        all=$((all + $(total "$p"))) own=$((own + $(ours "$p")))
    done
    awk -v s="$s" -v a="$all" -v o="$own" -v n="$count" \
        'BEGIN { printf "| %s | %.0f | %.0f | %.2f %% |\n", s, a / n, o / n, a ? 100 * o / a : 0 }'
done
[ -n "${KEEP:-}" ] || rm -rf "$out"
