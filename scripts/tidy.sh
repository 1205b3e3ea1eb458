#!/usr/bin/env bash
# clang-tidy, with the checks of .clang-tidy, on the project's own sources (arithmetic/, engine/, scene/, desktop/, render/
# and the headers they include), with the compile commands of a build directory: the one named as the
# argument, else $ORMELIN_BUILD_DIR, else build/ (configured here when it has none). Exits non-zero on
# any finding.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${ORMELIN_BUILD_DIR:-$root/build}}
tidy=${ORMELIN_CLANG_TIDY:-clang-tidy}

if [[ ! -f $build/compile_commands.json ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cd "$root"
mapfile -t sources < <(find arithmetic engine scene desktop render -name '*.cpp' | sort)
# One file per process, as many at once as there are processors; the output of each stays together.
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -I{} sh -c '"$0" -p "$1" --quiet "$2" 2>/dev/null' "$tidy" "$build" {}
