#!/usr/bin/env bash
# How many jobs to build and test with: every core but one (so the machine stays usable),
# and no more than one per 1.5 GB of free memory (C++ compilers are hungry); at least one.
# BRISELLA_JOBS overrides.
if [ -n "${BRISELLA_JOBS:-}" ]; then echo "$BRISELLA_JOBS"; exit 0; fi
cores=$(nproc 2>/dev/null || echo 2)
jobs=$((cores > 1 ? cores - 1 : 1))
avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
if [ "${avail_kb:-0}" -gt 0 ]; then
  by_memory=$((avail_kb / 1572864))
  [ "$by_memory" -lt 1 ] && by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
echo "$jobs"
