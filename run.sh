#!/usr/bin/env bash
# Sets up what running needs and is missing, builds, and starts Ormelin.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" run
exec "${ORMELIN_BUILD_DIR:-$root/build}/ormelin"
