#!/usr/bin/env bash
# A whole Start on real X displays: for each depth (16, 24 and 30 bits by default) starts a virtual X
# server of that depth with a window manager, runs bench_scene there on the toolkit's X11 platform and
# stops the server again. Prints each depth's table and ratios. Needs a build with the benchmarks
# (./test.sh makes one); extra arguments go to bench_scene, e.g. --benchmark_repetitions=9.
#   scripts/bench-displays.sh [--depths "16 24 30"] [BENCHMARK-ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench=${ORMELIN_BUILD_DIR:-$root/build}/bench/bench_scene
depths="16 24 30"
if [[ ${1:-} == --depths ]]; then
  depths=$2
  shift 2
fi
[[ -x $bench ]] || { echo "no $bench: build with the benchmarks first (./test.sh)" >&2; exit 1; }
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup.sh test installs it" >&2; exit 1; }
done

server="" manager=""
stop() {
  local pid
  for pid in $manager $server; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  server="" manager=""
}
trap stop EXIT

for depth in $depths; do
  # The server writes the number of a free display to the descriptor it is given.
  exec {numbers}< <(Xvfb -displayfd 1 -screen 0 "1920x1200x$depth" -nolisten tcp -noreset 2>/dev/null & echo "pid $!")
  read -r _ server <&"$numbers"
  read -r display <&"$numbers"
  exec {numbers}<&-
  export DISPLAY=:$display
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  sleep 1
  echo "== X display of $depth bits (:$display)"
  QT_QPA_PLATFORM=xcb "$bench" "$@"
  stop
done
