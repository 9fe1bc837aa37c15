#!/usr/bin/env bash
# Builds the terminal and the scoring server and runs both: the server with
# the demo event on 127.0.0.1, the terminal in a window pointed at it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

if [ ! -f app/CMakeLists.txt ] || ! grep -q table-terminal app/CMakeLists.txt 2>/dev/null \
   || [ ! -f server/CMakeLists.txt ]; then
  echo "run: the table terminal and the scoring server are not built yet in this repository;" >&2
  echo "run: only the libraries and their tests exist (scripts/test.sh runs them)." >&2
  exit 1
fi
echo "run: not reached" >&2
exit 1
