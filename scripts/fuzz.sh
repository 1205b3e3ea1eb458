#!/usr/bin/env bash
# Builds the libFuzzer programs of the two conversions with clang (in build-fuzz/) and runs each of
# them for the given number of seconds, 30 by default, so a minute in all; exits non-zero on any
# finding (a crash, a hang, a sanitizer report or a broken property), whose input is kept under
# build-fuzz/findings/. New interesting inputs go to build-fuzz/corpus/, never into the seed corpus
# of the repository. Inputs are at most 1200 bytes, room for the 767 significant digits that the
# hardest correctly rounded conversions need. A long run: scripts/fuzz.sh 600 (ten minutes per target).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-30}
build=${ORMELIN_FUZZ_BUILD_DIR:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORMELIN_FUZZ=ON -DORMELIN_WERROR=ON \
  -DCMAKE_CXX_COMPILER="${ORMELIN_FUZZ_CXX:-clang++}" >/dev/null
cmake --build "$build" --target fuzz_parse_real fuzz_parse_integer

status=0
for target in parse_real parse_integer; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target/
  log=$build/$target.log
  mkdir -p "$corpus" "$findings"
  echo "fuzz_$target: $seconds s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1200 \
      -print_final_stats=1 -artifact_prefix="$findings" -dict="$root/fuzz/$target.dict" \
      "$corpus" "$root/fuzz/corpus/$target" 2>"$log"; then
    status=1
    tail -n 40 "$log"
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" || true
done
exit $status
