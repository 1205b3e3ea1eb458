#!/usr/bin/env bash
# Sets up everything that is missing, builds, and starts Ormelin.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" ormelin
exec "${ORMELIN_BUILD_DIR:-$root/build}/ormelin"
