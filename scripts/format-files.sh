#!/usr/bin/env bash
# The C and C++ files that .clang-format holds, one a line, and the clang-format that both
# format.sh and check-format.sh run: version 14, which install-deps.sh installs, since
# another version lays out the same code differently.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "format: $CLANG_FORMAT is missing; run scripts/install-deps.sh" >&2
  exit 1
fi
# Our own sources only: the asset generator's outputs and third-party trees are left alone.
git ls-files -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' | grep -v -E '^(assets|build[^/]*)/' || true
