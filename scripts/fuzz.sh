#!/usr/bin/env bash
# Builds the libFuzzer programs (in build-fuzz/) with clang and runs each of them: the two conversions
# for the given number of seconds, 30 by default, and the renderer's command line and batch lines for
# half as long each, their inputs being short and their code small; so two and a half minutes in all.
# Exits non-zero on any finding (a crash, a hang, a sanitizer report or a broken property), whose input
# is kept under build-fuzz/findings/. New interesting inputs go to build-fuzz/corpus/, never into the
# seed corpus of the repository. Inputs are at most 1200 bytes, room for the 767 significant digits
# that the hardest correctly rounded conversions need. A run of the command line longer than a second
# is a finding: a sweep's plan is made at once. A long run: scripts/fuzz.sh 600.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-30}
build=${ORMELIN_FUZZ_BUILD_DIR:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORMELIN_FUZZ=ON -DORMELIN_WERROR=ON \
  -DCMAKE_CXX_COMPILER="${ORMELIN_FUZZ_CXX:-clang++}" >/dev/null
cmake --build "$build" --target fuzz_parse_real fuzz_parse_integer fuzz_options fuzz_batch_line

status=0
half=$(( seconds / 2 > 0 ? seconds / 2 : 1 ))
# target, seconds, the longest run of one input (s)
for run in "parse_real $seconds 10" "parse_integer $seconds 10" "options $half 1" "batch_line $half 10"; do
  read -r target time timeout <<<"$run"
  corpus=$build/corpus/$target
  findings=$build/findings/$target/
  log=$build/$target.log
  mkdir -p "$corpus" "$findings"
  echo "fuzz_$target: $time s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$time" -timeout="$timeout" -rss_limit_mb=2048 -max_len=1200 \
      -print_final_stats=1 -artifact_prefix="$findings" -dict="$root/fuzz/$target.dict" \
      "$corpus" "$root/fuzz/corpus/$target" 2>"$log"; then
    status=1
    tail -n 40 "$log"
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" || true
done
exit $status
