#!/bin/bash
# Lighthouse on the browser edition: the site served on 127.0.0.1, audited in Debian's Chromium,
# headless, with the desktop preset, for performance, accessibility and best practices. Prints the
# three scores (0-100) and, for each category below 100, the audits that cost it points, so that they
# can be fixed. Nothing is fetched from outside: the page is local and Chromium's background
# connections are off. The JSON report stays in a temporary folder, whose path is printed.
#   bench/web/lighthouse.sh [SITE]     SITE: ORMELIN_SITE, or build-web/site
# Chromium is CHROME_PATH, or chromium on PATH. Lighthouse is this folder's package (pinned in
# package-lock.json); it is installed here with npm ci on the first run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
site=$(realpath "${1:-${ORMELIN_SITE:-$repository/build-web/site}}")
[[ -f $site/index.html ]] || { echo "no site at $site" >&2; exit 2; }

export CHROME_PATH=${CHROME_PATH:-$(command -v chromium || command -v chromium-browser || true)}
[[ -x $CHROME_PATH ]] || { echo "Chromium is not installed (set CHROME_PATH)" >&2; exit 2; }
[[ -x $here/node_modules/.bin/lighthouse ]] || npm ci --prefix "$here" --no-audit --no-fund >&2

report=$(mktemp -d /tmp/ormelin-lighthouse.XXXXXX)
node "$repository/web/tests/serve.mjs" "$site" 0 >"$report/serve.log" &
server=$!
trap 'kill $server 2>/dev/null' EXIT
for _ in $(seq 50); do
  address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$report/serve.log" || true)
  [[ -n $address ]] && break
  sleep 0.1
done
[[ -n $address ]] || { echo "the server did not start" >&2; exit 1; }

# The flags web/tests/browsers.mjs gives Chromium; Chromium refuses its sandbox to root only.
flags='--headless=new --disable-gpu --disable-quic --no-first-run --disable-background-networking'
flags+=' --disable-component-update --disable-sync --disable-dev-shm-usage'
[[ $(id -u) == 0 ]] && flags+=' --no-sandbox'

"$here/node_modules/.bin/lighthouse" "$address" --quiet --no-enable-error-reporting --preset=desktop \
  --only-categories=performance,accessibility,best-practices --chrome-flags="$flags" \
  --output=json --output-path="$report/report.json"

# Only audits with a weight cost points; a category's unweighted failures are listed after them,
# as what explains its metrics.
node - "$report/report.json" <<'EOF'
const report = JSON.parse(require('node:fs').readFileSync(process.argv[2], 'utf8'));
if (report.runtimeError) console.log(`Lighthouse: ${report.runtimeError.code} ${report.runtimeError.message}`);
for (const warning of report.runWarnings) console.log(`warning: ${warning}`);
const percent = (score) => (score === null ? '-' : String(Math.round(score * 100)));
for (const category of Object.values(report.categories)) {
  console.log(`${category.title.padEnd(16)}${percent(category.score).padStart(4)}`);
  if (category.score === 1) continue;
  const failing = category.auditRefs
    .map((ref) => ({...ref, audit: report.audits[ref.id]}))
    .filter(({audit}) => audit.score !== null && audit.score < 1 &&
                         !['informative', 'manual', 'notApplicable'].includes(audit.scoreDisplayMode));
  for (const {id, weight, audit} of failing.sort((a, b) => b.weight - a.weight)) {
    const value = audit.displayValue ? ` (${audit.displayValue})` : '';
    console.log(`  ${weight > 0 ? `weight ${weight}` : 'no weight'}  ${percent(audit.score).padStart(3)}  ${id}: ${audit.title}${value}`);
  }
}
EOF
echo "report: $report/report.json"
