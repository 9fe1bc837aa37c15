#!/usr/bin/env bash
# Installs both programs into a scratch prefix, starts them from there (the
# terminal must find its pictures under share/, not in the build) and checks
# that the terminal shows the demo's boards; then makes both .deb packages
# and checks what each holds.
# Usage: install_test.sh BUILD_DIR LOOPBACK_ADDRESS_PROGRAM
# (the program hands this script's own address out, as to every test).
set -euo pipefail
build=$1
address=$("$2" $$)
tmp=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "install test: $*" >&2; exit 1; }
# await_server WHAT LOG: until the server of server_pid listens on the address.
await_server() {
  for _ in $(seq 400); do
    (exec 3<>"/dev/tcp/$address/9975") 2>/dev/null && return 0
    kill -0 "$server_pid" 2>/dev/null || fail "$1 stopped: $(cat "$2")"
    sleep 0.05
  done
  fail "$1 does not listen on $address: $(cat "$2")"
}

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
await_server "the installed server" "$tmp/server.log"

mkdir -p "$tmp/data"
printf '{"1":"%s","3":"DEMO2026","5":1,"9":1}\n' "$address" >"$tmp/data/Setting_zr1.txt"
# Refresh sits at the bottom left of the 480 x 720 design.
printf 'tap 68 34\nwait 1500\ndump %s\nquit\n' "$tmp/screen.json" >"$tmp/script.txt"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$prefix/bin/table-terminal" --headless --data-dir "$tmp/data" --script "$tmp/script.txt" \
  >"$tmp/terminal.log" 2>&1 || fail "the installed terminal failed: $(cat "$tmp/terminal.log")"
grep -q '"Northern Lights"' "$tmp/screen.json" || fail "no team names on the installed terminal's screen"
grep -q '"text" *: *"8"' "$tmp/screen.json" || fail "no board buttons on the installed terminal's screen"
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=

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
grep -q "^ExecStart=$prefix/bin/scoring-server " "$prefix/lib/systemd/system/scoring-server.service" \
  || fail "the installed unit does not start the program of its prefix"

# dpkg runs a control script only under its own name, and only when it may
# execute it ("*" in the listing).
server_control=$(dpkg-deb -I "$server_deb")
grep -qE '^ +[0-9]+ bytes, +[0-9]+ lines +\* +postinst ' <<<"$server_control" \
  || fail "the server package has no executable postinst: $server_control"

# The server package in a throwaway root, its scripts run by dpkg as on a
# real install (outside a chroot, which the empty root could not serve);
# the libraries it depends on are the host's. Without root, fakeroot lets
# dpkg own the files.
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v fakeroot >/dev/null || fail "fakeroot is needed to install the package without root"
  as_root=(fakeroot)
fi
"${as_root[@]}" dpkg --root="$root" --log=/dev/null --force-script-chrootless --force-depends \
  --force-not-root -i "$server_deb" >"$tmp/dpkg.log" 2>&1 || fail "dpkg could not install the server package: $(cat "$tmp/dpkg.log")"
event=$root/etc/scoring-server/event.json
[ -f "$event" ] || fail "postinst made no /etc/scoring-server/event.json"
grep -q '^LISTEN=' "$root/etc/default/scoring-server" || fail "postinst made no /etc/default/scoring-server"
[ "$(stat -c %a "$event")" = 600 ] || fail "the event file, which holds the TD password, is readable by others"
unit=$root/usr/lib/systemd/system/scoring-server.service
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ -n "$exec_start" ] || fail "the packaged unit has no ExecStart"
grep -q '^LoadCredential=event.json:/etc/scoring-server/event.json$' "$unit" \
  || fail "the packaged unit does not hand its user the event file"

# The unit's command line as systemd would run it: as an unprivileged user
# (nobody when root), with the event file copied into a credentials
# directory only that user reads (LoadCredential=, %d), the state directory
# made for it (StateDirectory=) and LISTEN from the file postinst made,
# which names this test's address as a director would.
user_args=()
if [ "$(id -u)" -eq 0 ]; then
  user_args=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  service_user=nobody
else
  service_user=$(id -un)
fi
chmod 0755 "$tmp"
sed -i "s/^LISTEN=.*/LISTEN=$address/" "$root/etc/default/scoring-server"
# shellcheck disable=SC1091
LISTEN=$(. "$root/etc/default/scoring-server"; echo "$LISTEN")
creds=$tmp/credentials
state=$root/var/lib/scoring-server
mkdir -p "$creds" "$state"
install -m 0400 "$event" "$creds/event.json"
chown -R "$service_user" "$creds" "$state"
chmod 0500 "$creds"
command_line=${exec_start//%d/$creds}
command_line=${command_line//\$\{LISTEN\}/$LISTEN}
command_line=${command_line//\/var\/lib\/scoring-server/$state}
command_line=${command_line/#\/usr\/bin\//$root/usr/bin/}
read -r -a service_argv <<<"$command_line"
"${user_args[@]}" "${service_argv[@]}" >"$tmp/service.log" 2>&1 &
server_pid=$!
await_server "the service's command line" "$tmp/service.log"
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=
[ -e "$state/event.db" ] || fail "the service made no database in its state directory"

echo "install test: both programs ran from $prefix; both packages are complete; the server package installed into $root and its service ran as $service_user"
