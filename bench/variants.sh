#!/bin/bash
# What llvmpipe's fast path needs: the raw floor at N sprites with one thing changed at a
# time, median of 3 of the CPU time a frame (this thread: the driver's set-up and binning;
# all threads: the pixels too), which a loaded machine disturbs far less than wall time.
#
#   bench/variants.sh [BUILD_DIR]     (N=5000 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=${1:-$here/../build}
floor=$build/bench/raw_floor
[ -x "$floor" ] || { echo "variants.sh: $floor is missing; build the tree first" >&2; exit 1; }
need_display "$0" "$@"
n=${N:-5000}
variants=(
    "--headless|the floor: BGRA target, draws of 170 quads, no colour, premultiplied, opaque background unblended"
    "--headless --rgba-target|an RGBA8 renderbuffer as the target"
    "--headless --chunk 0|all sprites in one draw"
    "--headless --chunk 100|draws of 100 quads"
    "--headless --chunk 200|draws of 200 quads"
    "--headless --chunk 300|draws of 300 quads"
    "--headless --chunk 400|draws of 400 quads"
    "--headless --indexed|16-bit indices, 4 vertices a quad"
    "--headless --indexed --chunk 0|16-bit indices, one draw"
    "--headless --engine-vertex|the engine's 20-byte vertex (x, y, colour bytes, u, v)"
    "--headless --color|a vertex colour multiplied in the shader"
    "--headless --blend-background|the opaque background blended"
    "--headless --straight-alpha|straight alpha (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)"
    "--headless --bgra|BGRA textures"
    "--window|window: no depth or stencil buffer"
    "--window --depth|window with depth 24 and stencil 8"
)
echo "| variant | CPU ms a frame, main thread | CPU ms a frame, all threads |"
echo "|---|---|---|"
for v in "${variants[@]}"; do
    flags=${v%%|*} what=${v#*|}
    mains=() alls=()
    for _ in 1 2 3; do
        line=$($floor $flags --n "$n")
        mains+=("$(sed -n 's/.*cpu_main_ms=\([0-9.]*\).*/\1/p' <<<"$line")")
        alls+=("$(sed -n 's/.*cpu_all_ms=\([0-9.]*\).*/\1/p' <<<"$line")")
    done
    echo "| $what (\`$flags\`) | $(median "${mains[@]}") | $(median "${alls[@]}") |"
done
