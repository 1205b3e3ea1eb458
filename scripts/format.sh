#!/usr/bin/env bash
# The tree's layout and lint, checked or applied, with the tools pinned in scripts/format/package.json:
# the C++ by .clang-format with clang-format 19 built to WebAssembly, the same program on every machine
# and release (Debian's own clang-format differs from one release to the next); the page's JavaScript
# (web/, bench/web/) by ESLint and, with the JSON that people write, by Prettier.
#   format.sh          checks; prints each place that differs or each finding, and fails if there is one
#   format.sh --fix    rewrites the files in place (and fixes what ESLint can), then checks
# Installs the tools with npm ci on first use, and Debian's node and npm where they are missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fix=0
case ${1:-} in
  --fix) fix=1 ;;
  "") ;;
  *) echo "usage: format.sh [--fix]" >&2; exit 2 ;;
esac
if ! command -v npm >/dev/null; then
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nodejs npm
fi
tools=$root/scripts/format
if [[ ! -d $tools/node_modules || $tools/package-lock.json -nt $tools/node_modules ]]; then
  (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$tools/node_modules"
fi
cd "$root"

# The files are found without git, so that a copy of the tree is checked too. The project's own C++
# leaves out the shims of another library's headers; npm writes the lock files.
mapfile -t sources < <(find arithmetic engine scene desktop render web fuzz tests bench data \
                         -name node_modules -prune -o -path web/libcxx13 -prune -o \
                         -type f \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort)
mapfile -t files < <(find web bench/web scripts/format -name node_modules -prune -o -type f \
                       \( -name '*.js' -o -name '*.mjs' -o -name '*.json' \) ! -name package-lock.json -print |
                       LC_ALL=C sort)
scripts=()
for file in "${files[@]}"; do [[ $file == *.json ]] || scripts+=("$file"); done
clang_format=$tools/node_modules/.bin/clang-format
eslint=("$tools/node_modules/.bin/eslint" --config "$tools/eslint.config.js" --max-warnings 0)
prettier=("$tools/node_modules/.bin/prettier" --config "$tools/prettier.json" --no-editorconfig)

if ((fix)); then
  "$clang_format" -i "${sources[@]}"
  "${eslint[@]}" --fix "${scripts[@]}" || true  # what it cannot fix, the check below reports
  "${prettier[@]}" --log-level warn --write "${files[@]}"
fi
status=0
# One line a place that differs, without the source lines clang-format quotes.
if ! report=$("$clang_format" --dry-run -Werror "${sources[@]}" 2>&1); then
  grep -E '^[^ ].*: error:' <<<"$report" || echo "$report"
  echo "format.sh: the C++ above is not as .clang-format lays it out (scripts/format.sh --fix)" >&2
  status=1
fi
"${eslint[@]}" "${scripts[@]}" || status=1
"${prettier[@]}" --check "${files[@]}" || status=1
exit $status
