#!/bin/bash
# Plays examples/sdk-game against the development servers: starts build/release's
# sdk-servers with the scenario (default verified.json), waits until they listen, plays
# the game in a window where there is a display (headless, the tour and its pictures in
# build/sdk-demo/, where there is none), then stops the servers. A fresh home each time,
# so that the login window does not log the last player in by itself.
#   scripts/sdk-demo.sh [BUILD_DIR] [SCENARIO]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
scenario=${2:-$root/examples/sdk-game/scenarios/verified.json}
out=$root/build/sdk-demo
rm -rf "$out"
mkdir -p "$out"

"$build/tests/sdk-servers" --bundle "$root/examples/sdk-game" --scenario "$scenario" --ready "$out/ready.json" \
    > "$out/servers.log" 2>&1 &
servers=$!
stop_servers() { kill "$servers" 2>/dev/null; wait "$servers" 2>/dev/null; }
trap stop_servers EXIT
for _ in $(seq 100); do
    [ -f "$out/ready.json" ] && break
    kill -0 "$servers" 2>/dev/null || { cat "$out/servers.log"; exit 1; }
    sleep 0.1
done
[ -f "$out/ready.json" ] || { echo "sdk-demo: the servers did not start"; cat "$out/servers.log"; exit 1; }
echo "sdk-demo: the servers' log is $out/servers.log"

cd "$out"
if [ -n "${DISPLAY:-}" ]; then
    "$build/app/tarkoBT/tarkoBT" --bundle "$root/examples/sdk-game" --home "$out/home" --window
else
    echo "sdk-demo: no display: the headless tour, its pictures in $out"
    "$build/app/tarkoBT/tarkoBT" --bundle "$root/examples/sdk-game" --home "$out/home" --seconds 600 \
        --sim "$root/examples/sdk-game/tour.sim" --events "$out/events.jsonl"
fi
status=$?
echo
echo "sdk-demo: what the servers were asked:"
cat "$out/servers.log"
exit $status
