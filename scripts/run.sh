#!/usr/bin/env bash
# Builds the terminal and the scoring server and runs both: the server with
# the demo event on 127.0.0.1, the terminal in a window pointed at it.
# Extra arguments go to the terminal (e.g. --size 600x900).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/setup.sh

cmake -S "$root" -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target scoring-server table-terminal

if [ ! -f app/HelloWorld.cpp ]; then
  echo "run: the scoring server is built (build/bin/scoring-server), but the terminal's" >&2
  echo "run: main screen is not built yet: build/bin/table-terminal only shows the engine's" >&2
  echo "run: widget gallery. Nothing was started." >&2
  exit 1
fi

state=build/run
mkdir -p "$state/terminal"
build/bin/scoring-server --event server/events/demo.json --db "$state/demo.db" --listen 127.0.0.1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
sleep 0.5
if ! kill -0 "$server_pid" 2>/dev/null; then
  echo "run: the scoring server did not start" >&2
  exit 1
fi
echo "run: scoring server on 127.0.0.1:9975 with the demo event (join code DEMO2026, recorder 1 or 2)"
build/bin/table-terminal --data-dir "$state/terminal" "$@"
