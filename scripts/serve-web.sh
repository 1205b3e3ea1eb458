#!/usr/bin/env bash
# Serves the browser edition from build-web/site/ on 127.0.0.1 for trying it on this machine, and
# prints the address. Any static web server serves the folder as well.
#   serve-web.sh [PORT]   (default 8080; 0 takes a free one)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
site=$root/build-web/site
if [[ ! -f $site/index.html ]]; then
  echo "No site in $site yet: scripts/setup.sh web builds it" >&2
  exit 1
fi
exec node "$root/web/tests/serve.mjs" "$site" "${1:-8080}"
