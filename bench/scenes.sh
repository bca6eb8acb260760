#!/bin/bash
# Each scene of the game measured through the headless runner: frame time (the wall time
# of 300 more frames, median of 3), draw calls and quads a frame, the replayed floor (the
# scene's own frames 301 to 360, recorded by the renderer with BRISELLA_CAPTURE_DRAWS and
# drawn by raw_floor --replay in plain GL ES 2), their ratio, the same for CPU time a frame
# (all threads: steadier than wall time on a shared machine), and the time to enter the
# scene. With llvmpipe's default threads and LP_NUM_THREADS=2. CAPTURES=DIR keeps the
# recordings there (default: a temporary directory, removed at the end).
#
#   bench/scenes.sh [BUILD_DIR] [SCENE...]   (default: build, every scene the runner's
#                                             --scene knows; the launch alone without it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=${1:-$here/../build}
shift || true
runner=$build/apps/brisella-headless
floor=$build/bench/raw_floor
count=$build/bench/libgl_count.so
for f in "$runner" "$floor" "$count"; do
    [ -e "$f" ] || { echo "scenes.sh: $f is missing; build the tree first" >&2; exit 1; }
done
scenes=("$@")
if [ ${#scenes[@]} -eq 0 ]; then
    list=$(runner_scenes "$runner")
    if [ -n "$list" ]; then read -r -a scenes <<<"$list"; else scenes=(launch); fi
fi
repeats=${REPEATS:-3}
captures=${CAPTURES:-}
if [ -z "$captures" ]; then captures=$(mktemp -d); trap 'rm -rf "$captures"' EXIT; fi
mkdir -p "$captures"
threads=${THREADS:-default 2}
short=60 long=360

seconds() { # threads, command...: "wall cpu" seconds of one run (cpu: user + system, all threads)
    local t=$1; shift
    local a b cpu
    a=$(date +%s.%N)
    env $(threads_env "$t") /usr/bin/time -f '%U %S' -o "$captures/.cpu" "$@" >/dev/null 2>&1 || true
    b=$(date +%s.%N)
    cpu=$(awk '{ s = $1 + $2 } END { printf "%.6f", s }' "$captures/.cpu")
    echo "$(calc "$b - $a") $cpu"
}
calc() { awk "BEGIN { printf \"%.6f\", $* }"; }

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores; frame = (time of $long frames - time of $short) / $((long - short))"
echo "| threads | scene | frame ms | draws | quads | replayed floor ms | ratio | CPU ms a frame | floor's CPU ms | CPU ratio | entry ms |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for t in $threads; do
    for s in "${scenes[@]}"; do
        pick=(); [ "$s" = launch ] || pick=(--scene "$s")
        frames=() cpus=() entries=()
        for r in $(seq "$repeats"); do
            read -r t0 _ < <(seconds "$t" "$runner" --gl --frames 0)
            read -r t1 _ < <(seconds "$t" "$runner" --gl "${pick[@]}" --frames 1)
            read -r ts cs < <(seconds "$t" "$runner" --gl "${pick[@]}" --frames $short)
            read -r tl cl < <(seconds "$t" "$runner" --gl "${pick[@]}" --frames $long)
            frames+=("$(calc "($tl - $ts) * 1000 / ($long - $short)")")
            cpus+=("$(calc "($cl - $cs) * 1000 / ($long - $short)")")
            entries+=("$(calc "($t1 - $t0) * 1000")")
        done
        stats=$(LD_PRELOAD=$count "$runner" --gl "${pick[@]}" --frames $long 2>&1 >/dev/null | grep gl_count || true)
        draws=$(sed -n 's/.*draws_per_frame=\([0-9.]*\).*/\1/p' <<<"$stats")
        quads=$(sed -n 's/.*quads_per_frame=\([0-9.]*\).*/\1/p' <<<"$stats")
        cap=$captures/$s.draws
        [ -s "$cap" ] || BRISELLA_CAPTURE_DRAWS=$cap BRISELLA_CAPTURE_FRAMES=$((long - 59))-$long \
            "$runner" --gl "${pick[@]}" --frames $long >/dev/null 2>&1 || true
        fl=$(env $(threads_env "$t") "$floor" --replay "$cap" --frames 180)
        floor_ms=$(sed -n 's/.*mean_ms=\([0-9.]*\).*/\1/p' <<<"$fl")
        floor_cpu=$(sed -n 's/.*cpu_all_ms=\([0-9.]*\).*/\1/p' <<<"$fl")
        f=$(median "${frames[@]}") c=$(median "${cpus[@]}") e=$(median "${entries[@]}")
        printf '| %s | %s | %.2f | %s | %s | %s | %.2f | %.2f | %s | %.2f | %.0f |\n' "$t" "$s" "$f" "${draws:--}" \
            "${quads:--}" "$floor_ms" "$(calc "$f / $floor_ms")" "$c" "$floor_cpu" "$(calc "$c / $floor_cpu")" "$e"
    done
done
