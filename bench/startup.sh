#!/bin/bash
# Start-up and memory of the game: time from process start to the first frame drawn
# (a run of one frame, median of 5), headless and in the SDL2 window under Xvfb, and for
# the window each step of the way (its --startup-times: window and GL context, renderer,
# launch, first frame, sound device; counted from the moment this script starts it); peak
# resident memory over 600 frames; the driver's share of it; and instructions a frame
# under callgrind. See docs/performance.md.
#
#   bench/startup.sh [BUILD_DIR]     (default: build; CALLGRIND=0 skips the slow part)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=${1:-$here/../build}
headless=$build/apps/brisella-headless
window=$build/apps/brisella
floor=$build/bench/raw_floor
for f in "$headless" "$window" "$floor"; do
    [ -x "$f" ] || { echo "startup.sh: $f is missing; build the tree first" >&2; exit 1; }
done
need_display "$0" "$@"

ms() { # command...: wall milliseconds of one run
    local a b
    a=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    b=$(date +%s%N)
    echo $(((b - a) / 1000000))
}
median5() { local v=(); for _ in 1 2 3 4 5; do v+=("$(ms "$@")"); done; median "${v[@]}"; }
peak() { # command...: peak resident set in MB
    awk -v kb="$(peak_kb "$@")" 'BEGIN { printf "%.0f", kb / 1024 }'
}

# The window's steps in ms from its start: its --startup-times line gives main's clock
# time and each step since main; the time before main is main's clock less ours at the start.
steps() { # command...: "window renderer launch first-frame sound-device" of one run
    local t0 err
    err=$(mktemp)
    t0=$EPOCHREALTIME
    "$@" --startup-times >/dev/null 2>"$err" || true
    awk -v t0="$t0" '/start-up: main at clock/ { for (i = 1; i <= NF; i++) if ($i == "clock") pre = ($(i + 1) - t0) * 1000 }
        /start-up:/ { for (i = 1; i <= NF; i++) if ($i == "ms," || $i == "ms") v[++n] = $(i - 1) }
        END { for (i = 1; i <= 5; i++) if (i <= n) printf "%.0f ", pre + v[i]; else printf "- "; print "" }' "$err"
    rm -f "$err"
}
window_steps() { # label, command...: a row of the medians of 5 runs
    local label=$1 runs=()
    shift
    for _ in 1 2 3 4 5; do runs+=("$(steps "$@")"); done
    printf '%s\n' "${runs[@]}" | awk -v label="$label" '{ for (i = 1; i <= 5; i++) v[i, NR] = $i }
        END { printf "| %s |", label
              for (i = 1; i <= 5; i++) { n = 0; for (r = 1; r <= NR; r++) a[++n] = v[i, r]
                  for (x = 1; x <= n; x++) for (y = x + 1; y <= n; y++) if (a[y] < a[x]) { t = a[x]; a[x] = a[y]; a[y] = t }
                  printf " %s |", a[int((n + 1) / 2)] }
              print "" }'
}
sound=$(window_steps "sound device looked for" "$window" --frames 30)
muted=$(window_steps "--mute" "$window" --frames 30 --mute)
column() { awk -F'|' -v c="$1" '{ gsub(/ /, "", $(c + 2)); print $(c + 2) }' <<<"$2"; }

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
echo "| what | value |"
echo "|---|---|"
echo "| first frame, headless with drawing (ms) | $(median5 "$headless" --gl --frames 1) |"
echo "| first frame, headless without drawing (ms) | $(median5 "$headless" --frames 1) |"
echo "| first frame, window (ms) | $(column 4 "$sound") |"
echo "| first frame, window, --mute (no sound device looked for) (ms) | $(column 4 "$muted") |"
echo "| peak RSS, headless with drawing, 600 frames (MB) | $(peak "$headless" --gl --frames 600) |"
echo "| peak RSS, same, LP_NUM_THREADS=2 (MB) | $(peak env LP_NUM_THREADS=2 "$headless" --gl --frames 600) |"
echo "| peak RSS, same, LP_NUM_THREADS=0 (no drawing threads) (MB) | $(peak env LP_NUM_THREADS=0 "$headless" --gl --frames 600) |"
echo "| peak RSS, headless without drawing, 600 frames (MB) | $(peak "$headless" --frames 600) |"
echo "| peak RSS, window, 600 frames (MB) | $(peak "$window" --frames 600) |"
echo "| peak RSS, the driver alone (raw floor, 1 sprite, 1 frame) (MB) | $(peak "$floor" --n 1 --frames 1 --warmup 1) |"

if [ "${CALLGRIND:-1}" != 0 ]; then
    out=$(mktemp -d)
    for f in 10 30; do
        LP_NUM_THREADS=0 valgrind --tool=callgrind --callgrind-out-file="$out/cg.$f" \
            "$headless" --gl --frames $f >/dev/null 2>&1 || true
    done
    total() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'; }
    ours() { # instructions in the game's and engine's own sources
        callgrind_annotate --auto=no --threshold=100 "$1" 2>/dev/null |
            awk '/(engine|Classes|apps)\// { gsub(",", "", $1); s += $1 } END { printf "%.0f", s }'
    }
    a=$(total "$out/cg.10") b=$(total "$out/cg.30") oa=$(ours "$out/cg.10") ob=$(ours "$out/cg.30")
    echo "| instructions a frame, launch scene, headless with drawing (LP_NUM_THREADS=0; frames 11 to 30) | $(((b - a) / 20)) |"
    echo "| of them in our own code | $(((ob - oa) / 20)) |"
    rm -rf "$out"
fi

echo
echo "Window, each step done at (ms from the start, median of 5; the sound device is ready"
echo "at the end of the frame that hands the first sounds to it):"
echo
echo "| run | window and GL context | renderer | launch | first frame | sound device |"
echo "|---|---|---|---|---|---|"
echo "$sound"
echo "$muted"
