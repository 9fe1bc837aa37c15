#!/usr/bin/env bash
# Formats every C++ source the repository tracks with the repository's
# .clang-format; --check changes nothing and lists the files that differ
# (the test command runs it so that a change cannot land unformatted).
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = --check ]; then
  check=1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc')
if [ "$check" -eq 0 ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
differ=()
for f in "${files[@]}"; do
  if ! clang-format "$f" | cmp -s - "$f"; then
    differ+=("$f")
  fi
done
if [ "${#differ[@]}" -ne 0 ]; then
  printf 'format: %s differs from .clang-format\n' "${differ[@]}"
  echo "format: run scripts/format.sh"
  exit 1
fi
