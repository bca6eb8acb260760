#!/usr/bin/env bash
# Formats the C and C++ sources in place with .clang-format (clang-format 14).
#   scripts/format.sh            every source of the tree
#   scripts/format.sh FILE...    only these
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(bash scripts/format-files.sh)
fi
[ ${#files[@]} -gt 0 ] || exit 0
printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$(bash scripts/jobs.sh)" "$CLANG_FORMAT" -i --style=file
