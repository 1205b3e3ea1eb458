#!/usr/bin/env bash
# Ormelin for arm64, on an amd64 Debian 12 or 13: cross-builds in build-arm64/ with Debian's cross
# compilers and multiarch arm64 libraries, runs the whole test suite there under qemu's user-mode
# emulator, then draws the same parameter sets with the arm64 build and with this machine's build,
# which must agree to the byte: picture, view fields and message; takes the sine and cosine of the
# million arguments of their sweep in both, which must give one digest; and makes the arm64 Debian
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

# The parameter sets: the viewing angles from -720 to 720 degrees by 15 against a few vertical ones,
# whole degrees in between, fractions, the transform's limits and malformed texts, every axis.
sets=$(mktemp) here=$(mktemp) there=$(mktemp)
trap 'rm -f "$sets" "$here" "$there"' EXIT
awk 'BEGIN {
  axes[0] = "red"; axes[1] = "green"; axes[2] = "blue"
  n = split("0 20 45 89.99999999999999 90 90.00000000000001 135 180 -30 270 1e300 1e400 nan 5e-153 $FF", vertical, " ")
  for (h = -720; h <= 720; h += 15)
    for (i = 1; i <= n; ++i) { c = (h * 7 + i * 31) % 700 - 200; printf "%s\t%s\t%d\t%s\n", h, vertical[i], c, axes[(h / 15 + i) % 3] }
  for (k = 0; k < 300; ++k) printf "%.17g\t%.17g\t%d\t%s\n", (k * 7919 % 14400) / 10 - 720, (k * 104729 % 3600) / 97, k - 20, axes[k % 3]
}' >"$sets"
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
