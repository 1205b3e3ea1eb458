#!/usr/bin/env bash
# Ormelin for arm64, on an amd64 Debian 12 or 13: cross-builds in build-arm64/ with Debian's cross
# compilers and multiarch arm64 libraries, runs the whole test suite there under qemu's user-mode
# emulator, then draws the same parameter sets with the arm64 build and with this machine's build,
# which must agree to the byte: picture, view fields and message; takes the sine and cosine of the
# million arguments of their tests in both, which must give one digest; and makes the arm64 Debian
# package.
# Installs what it needs.
#   scripts/cross-arm64.sh [CTEST-ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
arm64=${ORMELIN_ARM64_BUILD_DIR:-$root/build-arm64}
host=${ORMELIN_BUILD_DIR:-$root/build}
start=$SECONDS

"$root/scripts/setup.sh" test draw-digest trig-digest
ORMELIN_BUILD_DIR=$arm64 "$root/scripts/setup.sh" arm64
echo "Built for arm64 in $((SECONDS - start)) s"

(cd "$arm64" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@")

sets=$(mktemp) here=$(mktemp) there=$(mktemp)
trap 'rm -f "$sets" "$here" "$there"' EXIT
"$root/tests/tools/parameter-sets.sh" >"$sets"
count=$(wc -l <"$sets")
QT_QPA_PLATFORM=offscreen "$host/tests/draw-digest" <"$sets" >"$here"
QT_QPA_PLATFORM=offscreen qemu-aarch64-static -L / "$arm64/tests/draw-digest" <"$sets" >"$there"
if ! cmp -s "$here" "$there"; then
  echo "arm64 and amd64 drawings differ:" >&2
  paste "$sets" "$here" "$there" | awk -F'\t' '$5 != $6' | head -n 5 >&2
  exit 1
fi
echo "arm64 and amd64 draw the same $count parameter sets to the byte ($(grep -vc ' ok$' "$here") of them stop with a message)"

here_trig=$("$host/tests/trig-digest")
there_trig=$(qemu-aarch64-static -L / "$arm64/tests/trig-digest")
if [[ $here_trig != "$there_trig" ]]; then
  echo "arm64 and amd64 sine and cosine differ: $there_trig against $here_trig" >&2
  exit 1
fi
echo "arm64 and amd64 give the same $here_trig"

# The arm64 package, its library dependencies named by dpkg-shlibdeps from the arm64 libraries.
cmake --build "$arm64" --target package >/dev/null
echo "Package: $(ls "$arm64"/ormelin_*_arm64.deb)"
echo "Whole run: $((SECONDS - start)) s"
