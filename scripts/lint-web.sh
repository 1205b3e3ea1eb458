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
if [[ ! -d $lint/node_modules || $lint/package-lock.json -nt $lint/node_modules ]]; then
  (cd "$lint" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$lint/node_modules"
fi
cd "$root"
# The JavaScript, and the JSON that people write (npm writes the lock files).
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'web/*.js' 'web/*.mjs' 'web/*.json' \
                       'bench/web/*.js' 'bench/web/*.mjs' 'bench/web/*.json' | grep -v 'package-lock\.json$' |
                     while read -r file; do [[ -f $file ]] && echo "$file"; done)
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
