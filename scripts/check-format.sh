#!/usr/bin/env bash
# Fails, naming each file, when a C or C++ source differs from what .clang-format makes of
# it (clang-format 14). scripts/format.sh mends them.
#   scripts/check-format.sh            every source of the tree
#   scripts/check-format.sh FILE...    only these
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(bash scripts/format-files.sh "$@")
bad=0
for f in "${files[@]}"; do
  if ! "${CLANG_FORMAT:-clang-format-14}" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "check-format: $f is not formatted (scripts/format.sh $f)"
    bad=$((bad + 1))
  fi
done
if [ $bad -gt 0 ]; then
  echo "check-format: $bad of ${#files[@]} files are not formatted" >&2
  exit 1
fi
echo "check-format: all ${#files[@]} files are formatted"
