#!/bin/bash
# The whole game played twice through the headless runner (scripts/make-loop-script.py's
# script, without its dumps), drawing: the frame time of each moment (bench/phases.py: the
# main screen, each level's entry, the finds, every cleaning stroke, the bursts, the
# well-done layers), peak resident memory over the playthrough, and a fast drag on the
# cleaning canvas (the carpet stroke in 0.3 s instead of 1.8). With llvmpipe's default
# threads and LP_NUM_THREADS=2, REPEATS runs each (the median a frame is taken). Then the
# cleaning level's busiest moments of round 2 (the carpet stroke, the balloons' bursts, the
# well-done layer with three girls) against their floor: the same frames recorded by the
# renderer (BRISELLA_CAPTURE_DRAWS) and replayed by raw_floor --replay in plain GL ES 2.
#
#   bench/playthrough.sh [BUILD_DIR]      (default: build; writes into $OUT, default a temp dir)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=${1:-$here/../build}
runner=$build/apps/brisella-headless
count=$build/bench/libgl_count.so
floor=$build/bench/raw_floor
for f in "$runner" "$count" "$floor"; do
    [ -e "$f" ] || { echo "playthrough.sh: $f is missing; build the tree first" >&2; exit 1; }
done
out=${OUT:-$(mktemp -d)}
mkdir -p "$out"
repeats=${REPEATS:-2}
threads=${THREADS:-default 2}
nice=(); [ "$(id -u)" = 0 ] && nice=(nice -n -10)

loop_script 2 "$out/loop.json"
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
steps = json.load(open(out + "/loop.json"))
fast = []
for s in steps:
    if s.get("note") == "the carpet":
        fast += [dict(s, over=0.3), {"at": round(s["at"] + 1.0, 4), "quit": True}]
        break
    fast.append(s)
json.dump(fast, open(out + "/fastdrag.json", "w"))
PY

run() { # threads, frames file, script: one run; prints the peak RSS in KB
    local t=$1 frames=$2 script=$3
    peak_kb env $(threads_env "$t") GL_COUNT_FRAMES="$frames" LD_PRELOAD="$count" "${nice[@]}" \
        "$runner" --gl --seed 1 --script "$script"
}

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for t in $threads; do
    loops=() fasts=() rss=()
    for r in $(seq "$repeats"); do
        rss+=("$(run "$t" "$out/loop-$t-$r.frames" "$out/loop.json")")
        run "$t" "$out/fast-$t-$r.frames" "$out/fastdrag.json" >/dev/null
        loops+=("$out/loop-$t-$r.frames") fasts+=("$out/fast-$t-$r.frames")
    done
    echo
    echo "## threads: $t; peak RSS over the playthrough (KB): ${rss[*]}"
    python3 "$here/phases.py" "$out/loop.json" "${loops[@]}" | tee "$out/phases-$t.md"
    echo
    echo "Fast drag (the carpet in 0.3 s):"
    python3 "$here/phases.py" "$out/fastdrag.json" "${fasts[@]}" | grep -E '^\| (moment|---|cleaning: carpet)'
done

# The busiest moments against their replayed floor: one run records the frames of all three
# (drawing does not depend on the driver's threads), each moment's frames are replayed.
busy=("cleaning: carpet stroke" "cleaning: the balloons' bursts" "cleaning: the well-done layer, three girls")
python3 "$here/phases.py" --ranges "$out/loop.json" >"$out/ranges.tsv"
range() { grep -F "$1" "$out/ranges.tsv" | grep -F "(round 2)" | cut -f2; }
first=999999 last=0
for m in "${busy[@]}"; do
    r=$(range "$m"); a=${r%-*} b=${r#*-}
    [ "$a" -lt "$first" ] && first=$a
    [ "$b" -gt "$last" ] && last=$b
done
python3 - "$out" "$last" <<'PY'
import json, sys
out, last = sys.argv[1], int(sys.argv[2])
steps = [s for s in json.load(open(out + "/loop.json")) if s["at"] * 60 <= last]
steps.append({"at": round((last + 2) / 60, 4), "quit": True})
json.dump(steps, open(out + "/busy.json", "w"))
PY
env -u LP_NUM_THREADS BRISELLA_CAPTURE_DRAWS="$out/busy.draws" BRISELLA_CAPTURE_FRAMES="$first-$last" \
    "$runner" --gl --seed 1 --script "$out/busy.json" >/dev/null 2>&1 || true
for m in "${busy[@]}"; do
    r=$(range "$m")
    awk -v a="${r%-*}" -v b="${r#*-}" '/^frame /{on = ($2 >= a && $2 <= b)} on' "$out/busy.draws" >"$out/${m//[^a-z]/_}.draws"
done
echo
echo "Busiest moments of round 2 against their replayed floor (game: the median a frame of the runs above):"
echo "| threads | moment | frames | game mean ms | replayed floor ms | ratio |"
echo "|---|---|---|---|---|---|"
for t in $threads; do
    for m in "${busy[@]}"; do
        game=$(grep -F "| $m" "$out/phases-$t.md" | grep -F "(round 2)" | cut -d'|' -f4 | tr -d ' ')
        fl=$(env $(threads_env "$t") "${nice[@]}" "$floor" --replay "$out/${m//[^a-z]/_}.draws" --frames 120 |
            sed -n 's/.*mean_ms=\([0-9.]*\).*/\1/p')
        awk -v t="$t" -v m="$m" -v r="$(range "$m")" -v g="${game:-0}" -v f="${fl:-0}" \
            'BEGIN { printf "| %s | %s | %s | %.2f | %.2f | %.2f |\n", t, m, r, g, f, (f > 0 ? g / f : 0) }'
    done
done
