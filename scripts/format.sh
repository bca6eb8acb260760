#!/usr/bin/env bash
# Formats the C and C++ sources in place with .clang-format (clang-format 14).
#   scripts/format.sh            every source of the tree
#   scripts/format.sh FILE...    only these
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(bash scripts/format-files.sh "$@")
[ ${#files[@]} -gt 0 ] || exit 0
printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$(bash scripts/jobs.sh)" "${CLANG_FORMAT:-clang-format-14}" -i --style=file
