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

state=build/run
mkdir -p "$state/terminal"
build/bin/scoring-server --event server/events/demo.json --db "$state/demo.db" --listen 127.0.0.1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
# Listening, not merely started: the terminal's first request must find it.
for _ in $(seq 100); do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run: the scoring server did not start" >&2
    exit 1
  fi
  if (exec 3<>/dev/tcp/127.0.0.1/9975) 2>/dev/null; then break; fi
  sleep 0.05
done
echo "run: scoring server on 127.0.0.1:9975 with the demo event (join code DEMO2026, recorder 1 or 2)"
build/bin/table-terminal --data-dir "$state/terminal" "$@"
