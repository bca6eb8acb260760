# Helpers the benchmark scripts share; sourced by them, never run on its own.

# env's arguments for llvmpipe's drawing threads: "default" leaves the driver its own count.
#   env $(threads_env "$t") PROGRAM...
threads_env() { if [ "$1" = default ]; then echo "-u LP_NUM_THREADS"; else echo "LP_NUM_THREADS=$1"; fi; }

# The window programs need a display: without one the script starts again under Xvfb.
#   need_display "$0" "$@"
need_display() {
    if [ -z "${DISPLAY:-}" ] && [ -z "${BENCH_IN_XVFB:-}" ]; then
        BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
    fi
}

# Peak resident set of one run in KB; the command's own output is dropped.
peak_kb() { /usr/bin/time -f 'rss_kb=%M' "$@" 2>&1 >/dev/null | sed -n 's/^rss_kb=//p'; }

# The scenes the runner's --scene knows, from its --help ("--scene NAME ... launch: splash, main, ...").
runner_scenes() { "$1" --help 2>&1 | sed -n 's/.*--scene.*: *//p' | tr ',' ' '; }

# The playthrough of scripts/make-loop-script.py with ROUNDS rounds, without its dumps and shots.
loop_script() { # rounds, out file
    python3 - "$(dirname "${BASH_SOURCE[0]}")/../scripts/make-loop-script.py" "$1" "$2" <<'PY'
import importlib.util, json, sys
spec = importlib.util.spec_from_file_location("loop", sys.argv[1])
loop = importlib.util.module_from_spec(spec)
spec.loader.exec_module(loop)
loop.ROUNDS = int(sys.argv[2])
steps = [s for s in loop.play(False) if "dump" not in s and "shot" not in s]
json.dump(steps, open(sys.argv[3], "w"))
PY
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
