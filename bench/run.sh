#!/bin/bash
# The sprite benchmark side by side: our engine (headless through EGL and in the SDL2
# window) against the raw GL ES 2 floor, searches interleaved probe by probe, median of 3,
# with llvmpipe's default threads and with LP_NUM_THREADS=2. Prints every run and then a table in the
# form docs/performance.md keeps. Needs a built tree (cmake --build --preset default);
# starts Xvfb itself when there is no display.
#
#   bench/run.sh [BUILD_DIR]      (default: build)
#   REPEATS=3 FIXED_N=5000 THREADS="default 2" bench/run.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=${1:-$here/../build}
bin=$build/bench
for p in sprite_bench raw_floor; do
    [ -x "$bin/$p" ] || { echo "run.sh: $bin/$p is missing; build the tree first" >&2; exit 1; }
done
need_display "$0" "$@"
repeats=${REPEATS:-3}
fixed=${FIXED_N:-5000}
threads=${THREADS:-default 2}
programs=("engine-headless:sprite_bench --headless" "raw-headless:raw_floor --headless"
          "engine-window:sprite_bench --window" "raw-window:raw_floor --window")
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Ahead of other work on a shared machine when we may (root), as any run of the programs.
boost=(); [ "$(id -u)" = 0 ] && boost=(nice -n -10)
run() { # threads, command...
    local t=$1; shift
    env $(threads_env "$t") "${boost[@]}" "$@"
}

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
RAW_FLOOR_INFO=1 "$bin/raw_floor" --n 1 --frames 1 --warmup 1 | grep '^#' || true
for t in $threads; do
    for entry in "${programs[@]}"; do
        name=${entry%%:*}; cmd=${entry#*:}
        line=$(run "$t" $bin/$cmd --n "$fixed" | tail -1)
        echo "fixed threads=$t $line" | tee -a "$log"
    done
    for r in $(seq "$repeats"); do
        # The four searches go on together, one probe of each in turn, so that whatever
        # else the machine does falls on all of them alike. Each: doubling from 1000 while
        # the mean frame stays within 16.7 ms, then halving the interval to 50 sprites.
        declare -A lo=() hi=() next=()
        for entry in "${programs[@]}"; do name=${entry%%:*}; lo[$name]=0; hi[$name]=0; next[$name]=1000; done
        busy=1
        while [ $busy = 1 ]; do
            busy=0
            for entry in "${programs[@]}"; do
                name=${entry%%:*}; cmd=${entry#*:}
                n=${next[$name]}
                [ "$n" = 0 ] && continue
                busy=1
                mean=$(run "$t" $bin/$cmd --n "$n" | sed -n 's/.*mean_ms=\([0-9.]*\).*/\1/p')
                [ -n "${VERBOSE:-}" ] && echo "probe threads=$t program=$name n=$n mean_ms=$mean"
                if awk "BEGIN { exit !(${mean:-999} <= 1000 / 60) }"; then lo[$name]=$n; else hi[$name]=$n; fi
                if [ "${hi[$name]}" = 0 ]; then
                    next[$name]=$((n * 2))
                elif [ $((hi[$name] - lo[$name])) -le 50 ]; then
                    next[$name]=0
                    echo "search threads=$t program=$name run=$r n=${lo[$name]}" | tee -a "$log"
                else
                    m=$(((lo[$name] + hi[$name]) / 2 / 50 * 50)); [ $m -le ${lo[$name]} ] && m=$((lo[$name] + 50))
                    next[$name]=$m
                fi
            done
        done
    done
done

python3 - "$log" "$fixed" <<'PY'
import re, statistics, sys
log, fixed = sys.argv[1], sys.argv[2]
found, lines = {}, {}
for l in open(log):
    kv = dict(re.findall(r'(\w+)=(\S+)', l))
    if l.startswith('search'):
        found.setdefault((kv['threads'], kv['program']), []).append(int(kv['n']))
    elif l.startswith('fixed'):
        prog = l.split()[2]
        lines[(kv['threads'], prog)] = kv
print()
print(f"| threads | program | largest N at 60 fps (runs) | median | ratio to raw | mean / p95 ms at {fixed} | CPU ms a frame (main / all) | draw calls | vertices |")
print("|---|---|---|---|---|---|---|---|---|")
for t in sorted({k[0] for k in found}, key=lambda x: (x != 'default', x)):
    for host in ('headless', 'window'):
        raw = statistics.median(found.get((t, f'raw-{host}'), [0]))
        for prog in (f'engine-{host}', f'raw-{host}'):
            runs = found.get((t, prog), [])
            med = statistics.median(runs) if runs else 0
            ratio = f"{med / raw:.2f}" if raw else "-"
            f = lines.get((t, prog), {})
            print(f"| {t} | {prog} | {', '.join(map(str, runs))} | {med:.0f} | {ratio} | "
                  f"{f.get('mean_ms','-')} / {f.get('p95_ms','-')} | {f.get('cpu_main_ms','-')} / {f.get('cpu_all_ms','-')} | "
                  f"{f.get('draw_calls','-')} | {f.get('vertices','-')} |")
PY
