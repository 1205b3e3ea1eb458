#!/usr/bin/env bash
# The tree's layout, checked or applied: the C++ by .clang-format with clang-format 19 built to
# WebAssembly, the same program on every machine and release (Debian's own clang-format differs from one
# release to the next), pinned with the page's linter and formatter in scripts/format/package.json.
#   format.sh          checks; prints each file that differs and fails if there is one
#   format.sh --fix    rewrites the files in place
# Installs the pinned tools with npm ci on first use (npm comes with scripts/setup.sh test).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fix=0
case ${1:-} in
  --fix) fix=1 ;;
  "") ;;
  *) echo "usage: format.sh [--fix]" >&2; exit 2 ;;
esac
tools=$root/scripts/format
if [[ ! -d $tools/node_modules || $tools/package-lock.json -nt $tools/node_modules ]]; then
  (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$tools/node_modules"
fi
cd "$root"

# The project's own C++: every tracked source but the shims of another library's headers.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' | grep -v '^web/libcxx13/')
clang_format=$tools/node_modules/.bin/clang-format
if ((fix)); then
  "$clang_format" -i "${sources[@]}"
else
  # One line a place that differs, without the source lines clang-format quotes.
  if ! report=$("$clang_format" --dry-run -Werror "${sources[@]}" 2>&1); then
    grep -E '^[^ ].*: error:' <<<"$report" || echo "$report"
    echo "format.sh: the C++ above is not as .clang-format lays it out (scripts/format.sh --fix)" >&2
    exit 1
  fi
fi
