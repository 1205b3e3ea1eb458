#!/usr/bin/env bash
# Installs every Debian package Ormelin needs that is missing, then configures and builds in build/:
# the targets named as arguments, or everything. Quick when nothing changed. Used by run.sh and test.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORMELIN_BUILD_DIR:-$root/build}

packages=(
  g++ cmake ninja-build pkgconf            # the tool chain
  qt6-base-dev qt6-qpa-plugins libgl-dev   # Qt 6 Widgets and its platform plugins
  fonts-liberation2                        # a sans serif, so text renders on a bare machine
  libgtest-dev libbenchmark-dev            # tests and benchmarks
  locales                                  # a comma-decimal locale for the conversion tests
  xvfb xdotool                             # the real program under a display server, in the tests
  desktop-file-utils appstream dpkg-dev file  # checking the menu entry, the metainfo and the package
  clang libclang-rt-14-dev clang-tidy      # fuzzing the conversions (libFuzzer), the static checks
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# shellcheck disable=SC2086 # ORMELIN_CMAKE_ARGS holds several words
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ORMELIN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" ${1:+--target "$@"}
