#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format: the files
# named, or else every source git tracks or would track (new files not yet
# added included, ignored ones not). --check changes nothing and lists the
# files that differ (the test command runs it so that a change cannot land
# unformatted).
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
if [ "$#" -gt 0 ]; then
  files=("$@")
else
  # A tracked file deleted in the working tree is left out, not an error.
  mapfile -t files < <(git ls-files --cached --others --exclude-standard \
    '*.cpp' '*.h' '*.hpp' '*.cc' | sort -u | while read -r f; do [ -e "$f" ] && echo "$f"; done)
fi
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
