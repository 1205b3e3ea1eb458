#!/usr/bin/env bash
# Checks the page's JavaScript (web/ and bench/web/) with ESLint and its formatting with Prettier, at
# the versions web/lint/package-lock.json pins, installed with npm ci when missing. Exits non-zero on
# any finding.
#   lint-web.sh          check
#   lint-web.sh --fix    fix what ESLint can, and format with Prettier; then check
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
lint=$root/web/lint
fix=0
case ${1:-} in
  --fix) fix=1 ;;
  '') ;;
  *) echo "usage: lint-web.sh [--fix]" >&2; exit 2 ;;
esac
# Debian's node and npm, as the tests' set-up installs them (scripts/setup.sh).
if ! command -v npm >/dev/null; then
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nodejs npm
fi
if [[ ! -d $lint/node_modules || $lint/package-lock.json -nt $lint/node_modules ]]; then
  (cd "$lint" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$lint/node_modules"
fi
cd "$root"
# The JavaScript, and the JSON that people write (npm writes the lock files).
mapfile -t files < <(find web bench/web -name node_modules -prune -o -type f \( -name '*.js' -o -name '*.mjs' \
                       -o -name '*.json' \) ! -name package-lock.json -print | LC_ALL=C sort)
scripts=()
for file in "${files[@]}"; do [[ $file == *.json ]] || scripts+=("$file"); done
eslint=("$lint/node_modules/.bin/eslint" --config "$lint/eslint.config.js" --max-warnings 0)
prettier=("$lint/node_modules/.bin/prettier" --config "$lint/prettier.json" --no-editorconfig)
if ((fix)); then
  "${eslint[@]}" --fix "${scripts[@]}" || true
  "${prettier[@]}" --log-level warn --write "${files[@]}"
fi
status=0
"${eslint[@]}" "${scripts[@]}" || status=1
"${prettier[@]}" --check "${files[@]}" || status=1
exit $status
