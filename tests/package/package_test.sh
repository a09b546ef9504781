#!/usr/bin/env bash
# The packages as a user meets them: made by CPack from the build, unpacked into a temporary root
# (dpkg -x), their desktop entries and metadata validated, and the installed client run against
# the installed demo exchange (on loopback, its default ports) under a virtual screen, with its
# program folder mounted read-only: it logs in, its board moves, and the user's files are under
# the temporary XDG_DATA_HOME.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: package_test.sh BUILD_DIR}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

echo "== packages"
(cd "$build" && cpack -G DEB -B "$work/packages" >/dev/null)
debs=("$work"/packages/*.deb)
[ "${#debs[@]}" -eq 2 ] || fail "expected the velmora and velmora-demo packages, got: ${debs[*]}"
root="$work/root"
for deb in "${debs[@]}"; do
  dpkg-deb --field "$deb" Package Depends
  dpkg -x "$deb" "$root"
done
prefix="$root/opt/velmora"
for f in bin/Quodesk bin/demo_exchange bin/Config.ini bin/libCandlix.so test/Latendo; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
for f in usr/bin/velmora usr/bin/velmora-demo usr/share/icons/hicolor/48x48/apps/velmora.png; do
  [ -e "$root/$f" ] || fail "$f is not installed"
done

echo "== desktop entries and metadata"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml

echo "== the installed client, its program folder read-only"
"$prefix/bin/demo_exchange" --db "$work/exchange.sqlite" --every-day >"$work/exchange.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  grep -q "serving on" "$work/exchange.log" && break
  if ! kill -0 "${pids[0]}" 2>/dev/null; then
    # The installed client knows the default ports only: another program holding one of them
    # (a busy machine, or scripts/run) is no fault of the package.
    if grep -q "already in use" "$work/exchange.log"; then
      echo "package test: skipped, a default port of the demo exchange is taken: $(cat "$work/exchange.log")"
      exit 77
    fi
    fail "the demo exchange did not start: $(cat "$work/exchange.log")"
  fi
  sleep 0.1
done

display=":$((200 + RANDOM % 300))"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

xdg="$work/xdg"
mkdir -p "$xdg"
export DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$xdg"
export VELMORA_LOGIN_USER=pkgtest VELMORA_LOGIN_PASSWORD=analog123
# A mount namespace of its own: the program folder is bound read-only there, so that even the
# administrator cannot write beside the program.
unshare -m bash -c '
  mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" || exit 3
  if touch "$1/bin/.written" 2>/dev/null; then exit 4; fi
  exec "$1/bin/Quodesk"' quodesk "$prefix" >"$work/client.log" 2>&1 &
client=$!
pids+=("$client")

logged_in=0
for _ in $(seq 200); do
  kill -0 "$client" 2>/dev/null || fail "the client ended: $(cat "$work/client.log")"
  if [ -s "$xdg/Velmora/usr/usrcfg.ini" ]; then logged_in=1; break; fi
  sleep 0.1
done
[ "$logged_in" = 1 ] || fail "no login within 20 s: $(cat "$work/client.log")"
[ -f "$xdg/Velmora/Config.ini" ] || fail "the shipped configuration was not copied to the user's folder"
grep -q "is read-only" "$work/client.log" || fail "the client did not say where the user's files are"

# The board's first rows, twice, a few seconds apart: live prices change them.
board() { import -display "$display" -window root -crop 1240x80+20+110 +repage "$work/$1.png"; }
sleep 4
board first
moved=0
for _ in $(seq 10); do
  sleep 1
  board again
  if [ "$(compare -metric AE "$work/first.png" "$work/again.png" null: 2>&1 || true)" != "0" ]; then
    moved=1
    break
  fi
done
[ "$moved" = 1 ] || fail "the board did not move"
lit=$(convert "$work/again.png" -threshold 10% -format "%[fx:mean]" info:)
awk -v lit="$lit" 'BEGIN { exit !(lit > 0.01) }' || fail "the board shows no prices"
echo "package test: installed, validated, logged in, board live, user files in $xdg/Velmora"
