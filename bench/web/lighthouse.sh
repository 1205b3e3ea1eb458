#!/bin/bash
# Lighthouse on the browser edition: the site served on 127.0.0.1, audited in Debian's Chromium,
# headless, for performance, accessibility, best practices and SEO. By default as Lighthouse audits a
# phone (its mobile emulation and simulated throttling: a mid-range phone's slower processor and a slow
# 4G connection); --desktop takes its desktop preset. Prints each run's four scores (0-100), the lowest
# and the median of each over the runs, and, for the worst run, the audits that cost points, so that
# they can be fixed. Nothing is fetched from outside: the page is local and Chromium's background
# connections are off. The JSON reports stay in a temporary folder, whose path is printed.
#   bench/web/lighthouse.sh [--desktop] [--explore] [--runs N] [SITE]   SITE: ORMELIN_SITE, or build-web/site
# --explore audits the page as a visitor who left the Explore section open finds it: each run's own
# profile gets localStorage 'ormelin-explore' = 'open' first, from a missing page of the same origin
# (through web/tests' puppeteer-core), so that nothing of the site is loaded or kept before the audit,
# and Lighthouse is told to leave that storage as it is.
# Chromium is CHROME_PATH, or chromium on PATH. Lighthouse is this folder's package (pinned in
# package-lock.json); it is installed here with npm ci on the first run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
preset=mobile runs=1 explore=
while (($#)); do
  case $1 in
    --desktop) preset=desktop ;;
    --explore) explore=1 ;;
    --runs) runs=$2; shift ;;
    -*) echo "usage: $0 [--desktop] [--explore] [--runs N] [SITE]" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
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
options=()
[[ $preset == desktop ]] && options+=(--preset=desktop)

# Chromium takes the last --user-data-dir it is given, so the seeded profile wins over Lighthouse's own.
seed() {
  node - "$repository" "$CHROME_PATH" "$1" "${address}explore-seed" $flags <<'SEED'
const [repository, executablePath, userDataDir, seedAddress, ...flags] = process.argv.slice(2);
const puppeteer = require('node:module').createRequire(`${repository}/web/tests/package.json`)('puppeteer-core');
(async () => {
  const args = flags.filter((flag) => !flag.startsWith('--headless'));
  const browser = await puppeteer.launch({executablePath, userDataDir, headless: true, args});
  const page = await browser.newPage();
  await page.goto(seedAddress);
  await page.evaluate(() => localStorage.setItem('ormelin-explore', 'open'));
  await browser.close();
})();
SEED
}

for run in $(seq "$runs"); do
  run_flags=$flags run_options=("${options[@]}")
  if [[ -n $explore ]]; then
    seed "$report/profile-$run"
    run_flags+=" --user-data-dir=$report/profile-$run"
    run_options+=(--disable-storage-reset)
  fi
  "$here/node_modules/.bin/lighthouse" "$address" --quiet --no-enable-error-reporting "${run_options[@]}" \
    --only-categories=performance,accessibility,best-practices,seo --chrome-flags="$run_flags" \
    --output=json --output-path="$report/report-$run.json"
  rm -rf "$report/profile-$run"
done

# Only audits with a weight cost points; a category's unweighted failures are listed after them,
# as what explains its metrics.
node - "$preset${explore:+, the Explore section open}" "$report"/report-*.json <<'SUMMARY'
const [preset, ...files] = process.argv.slice(2);
const reports = files.map((file) => JSON.parse(require('node:fs').readFileSync(file, 'utf8')));
const percent = (score) => (score === null || score === undefined ? '-' : String(Math.round(score * 100)));
const ids = ['performance', 'accessibility', 'best-practices', 'seo'];
const total = (report) => ids.reduce((sum, id) => sum + (report.categories[id]?.score ?? 0), 0);
const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
                 'cumulative-layout-shift', 'speed-index'];
console.log(`Lighthouse ${reports[0].lighthouseVersion}, ${preset}, ${reports.length} run(s)`);
console.log(`  run ${ids.map((id) => id.padStart(15)).join('')}   FCP, LCP, TBT, CLS, SI`);
for (const [i, report] of reports.entries()) {
  if (report.runtimeError) console.log(`  Lighthouse: ${report.runtimeError.code} ${report.runtimeError.message}`);
  for (const warning of report.runWarnings) console.log(`  warning: ${warning}`);
  console.log(`  ${String(i + 1).padStart(3)} ${ids.map((id) => percent(report.categories[id]?.score).padStart(15)).join('')}` +
              `   ${metrics.map((id) => report.audits[id]?.displayValue ?? '-').join(', ')}`);
}
const sorted = (id) => reports.map((report) => report.categories[id]?.score ?? 0).sort((a, b) => a - b);
console.log(`  min ${ids.map((id) => percent(sorted(id)[0]).padStart(15)).join('')}`);
console.log(`  med ${ids.map((id) => percent(sorted(id)[Math.floor(reports.length / 2)]).padStart(15)).join('')}`);

const worst = reports.reduce((a, b) => (total(b) < total(a) ? b : a));
for (const category of Object.values(worst.categories)) {
  if (category.score === 1) continue;
  console.log(`${category.title} ${percent(category.score)} in the worst run:`);
  const failing = category.auditRefs
    .map((ref) => ({...ref, audit: worst.audits[ref.id]}))
    .filter(({audit}) => audit.score !== null && audit.score < 1 &&
                         !['informative', 'manual', 'notApplicable'].includes(audit.scoreDisplayMode));
  for (const {id, weight, audit} of failing.sort((a, b) => b.weight - a.weight)) {
    const value = audit.displayValue ? ` (${audit.displayValue})` : '';
    console.log(`  ${weight > 0 ? `weight ${weight}` : 'no weight'}  ${percent(audit.score).padStart(3)}  ${id}: ${audit.title}${value}`);
  }
}
SUMMARY
echo "reports: $report"
