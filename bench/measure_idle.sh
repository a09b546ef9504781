#!/usr/bin/env bash
# bench/measure_idle.sh [SECONDS] [RATE]: the client's CPU while it shows a live board.
# Lays out a program folder under a temporary base, starts the demo exchange on loopback at RATE
# quote updates a second (default 2000), logs Quodesk in under the off-screen platform, lets it
# settle, then reads its CPU time (user + system, /proc) over SECONDS (default 60). Prints
# "FIGURE quodesk_cpu_pct_<RATE>qps <percent of one core>". Loopback only. THREADS=1 adds the
# time and wakes per thread; HOLD=S prints the client's pid and waits S seconds first (for strace).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
rate="${2:-2000}"
bin="${BUILD_DIR:-$root/build}/bin"
base="$(mktemp -d)"
trap 'kill "${client:-}" "${exchange:-}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$base"' EXIT
mkdir -p "$base"/{bin,test,usr,data,db,log,update,temp}
for f in "$bin"/*; do
  case "$(basename "$f")" in *_tests|bench_*|fuzz_*) continue ;; esac
  cp -f "$f" "$base/bin/"
done
for f in Config.ini ServerList_real.ini ServerList_analog.ini UpdateList.ini; do
  cp "$root/client/market/shipped/$f" "$base/bin/$f"
done
# No speed test: the measure is of the quote path alone.
sed -i 's/_needtest=1/_needtest=0/' "$base/bin/Config.ini"
cp "$base/bin/ServerList_analog.ini" "$base/test/ArrangeServerList_analog.ini"
sed -i 's/\[Network\]/[ArrangeNetwork]/' "$base/test/ArrangeServerList_analog.ini"
rm -f "$base/port-base"
"$base/bin/demo_exchange" --db "$base/db/exchange.sqlite" --quote-rate "$rate" --port-base auto \
  --port-file "$base/port-base" >"$base/exchange.log" 2>&1 &
exchange=$!
# The exchange takes a free port base itself and names it once every port listens.
for _ in $(seq 100); do [ -s "$base/port-base" ] && break; sleep 0.1; done
port_base=$(cat "$base/port-base")
# The server lists point at the exchange's ports.
python3 - "$base" "$port_base" <<'PY'
import re, sys
base, offset = sys.argv[1], int(sys.argv[2])
for name in ("bin/ServerList_analog.ini", "test/ArrangeServerList_analog.ini"):
    path = f"{base}/{name}"
    text = open(path, encoding="latin-1").read()
    text = re.sub(r"127\.0\.0\.1:(\d+)", lambda m: f"127.0.0.1:{int(m.group(1)) + offset}", text)
    open(path, "w", encoding="latin-1").write(text)
PY
sleep 1
QT_QPA_PLATFORM=offscreen VELMORA_LOGIN_USER=idle VELMORA_LOGIN_PASSWORD=analog123 \
  "$base/bin/Quodesk" >"$base/client.log" 2>&1 &
client=$!
sleep 10  # logged in, lists in, board live
[ -n "${HOLD:-}" ] && { echo "client $client"; sleep "$HOLD"; }
ticks() { awk '{print $14 + $15}' "/proc/$client/stat"; }
hz=$(getconf CLK_TCK)
# Per thread: name, CPU ticks and context switches, to tell where the time goes (THREADS=1).
threads() {
  for t in /proc/$client/task/*; do
    printf '%s %s %s %s\n' "$(basename "$t")" "$(cat "$t/comm" | tr ' ' _)" \
      "$(awk '{print $14 + $15}' "$t/stat")" \
      "$(awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s}' "$t/status")"
  done
}
[ -n "${THREADS:-}" ] && threads >"$base/threads.before"
before=$(ticks)
if [ -n "${PERF_OUT:-}" ]; then perf record -g -o "$PERF_OUT" -p "$client" -- sleep "$seconds" >/dev/null 2>&1; else sleep "$seconds"; fi
after=$(ticks)
if [ -n "${THREADS:-}" ]; then
  threads | join "$base/threads.before" - |
    awk -v s="$seconds" '{printf "thread %-16s cpu_ticks %4d switches_per_s %7.1f\n", $2, $6 - $3, ($7 - $4) / s}'
fi
awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$seconds" -v r="$rate" \
  'BEGIN { printf "FIGURE quodesk_cpu_pct_%sqps %.2f\n", r, (a - b) / hz / s * 100 }'
