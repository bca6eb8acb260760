#!/usr/bin/env bash
# The C and C++ files that format.sh and check-format.sh work on, one a line: the files
# named, else every one of our own sources (the asset generator's outputs and the build
# trees are left alone). Both run clang-format 14, which install-deps.sh installs: another
# version lays out the same code differently.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v "${CLANG_FORMAT:-clang-format-14}" >/dev/null 2>&1; then
  echo "format: ${CLANG_FORMAT:-clang-format-14} is missing; run scripts/install-deps.sh" >&2
  exit 1
fi
if [ $# -gt 0 ]; then
  printf '%s\n' "$@"
else
  git ls-files -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' | grep -v -E '^(assets|build[^/]*)/' || true
fi
