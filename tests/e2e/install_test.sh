#!/usr/bin/env bash
# Installs both programs into a scratch prefix, starts them from there (the
# terminal must find its pictures under share/, not in the build) and checks
# that the terminal shows the demo's boards; then makes both .deb packages
# and checks what each holds.
# Usage: install_test.sh BUILD_DIR LOOPBACK_ADDRESS
set -euo pipefail
build=$1
address=$2
tmp=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "install test: $*" >&2; exit 1; }

prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/table-terminal bin/scoring-server share/applications/table-terminal.desktop \
         share/icons/hicolor/256x256/apps/table-terminal.png share/table-terminal/image/button_back_blue.png \
         share/scoring-server/events/demo.json lib/systemd/system/scoring-server.service; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done

"$prefix/bin/scoring-server" --event "$prefix/share/scoring-server/events/demo.json" \
  --db "$tmp/event.db" --listen "$address" >"$tmp/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 200); do
  (exec 3<>"/dev/tcp/$address/9975") 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || fail "the installed server did not start: $(cat "$tmp/server.log")"
  sleep 0.05
done

mkdir -p "$tmp/data"
printf '{"1":"%s","3":"DEMO2026","5":1,"9":1}\n' "$address" >"$tmp/data/Setting_zr1.txt"
# Refresh sits at the bottom left of the 480 x 720 design.
printf 'tap 68 34\nwait 1500\ndump %s\nquit\n' "$tmp/screen.json" >"$tmp/script.txt"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$prefix/bin/table-terminal" --headless --data-dir "$tmp/data" --script "$tmp/script.txt" \
  >"$tmp/terminal.log" 2>&1 || fail "the installed terminal failed: $(cat "$tmp/terminal.log")"
grep -q '"Northern Lights"' "$tmp/screen.json" || fail "no team names on the installed terminal's screen"
grep -q '"text" *: *"8"' "$tmp/screen.json" || fail "no board buttons on the installed terminal's screen"

cpack --config "$build/CPackConfig.cmake" -B "$tmp/packages" >/dev/null
terminal_deb=$(ls "$tmp"/packages/table-terminal_*.deb)
server_deb=$(ls "$tmp"/packages/scoring-server_*.deb)
# Listed first: grep -q would close the pipe early, and pipefail would count
# dpkg-deb's broken pipe as a failure.
terminal_files=$(dpkg-deb -c "$terminal_deb")
server_files=$(dpkg-deb -c "$server_deb")
grep -q './usr/bin/table-terminal$' <<<"$terminal_files" || fail "the terminal package lacks its program"
grep -q './usr/share/applications/table-terminal.desktop$' <<<"$terminal_files" || fail "no desktop entry"
grep -q './usr/share/icons/hicolor/256x256/apps/table-terminal.png$' <<<"$terminal_files" || fail "no icon"
grep -q './usr/bin/scoring-server$' <<<"$server_files" || fail "the server package lacks its program"
grep -q './usr/lib/systemd/system/scoring-server.service$' <<<"$server_files" || fail "no service unit"
grep -q fonts-noto-cjk <<<"$(dpkg-deb -f "$terminal_deb" Depends)" || fail "the terminal package does not depend on its font"
echo "install test: both programs ran from $prefix; both packages are complete"
