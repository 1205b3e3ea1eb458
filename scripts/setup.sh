#!/usr/bin/env bash
# Installs the Debian packages that are missing for one kind of work, then configures and builds in
# build/. Quick when nothing changed. Used by run.sh and test.sh; works on Debian 12 and 13.
#   setup.sh run [TARGET...]   what running needs; builds the program (or the targets named)
#   setup.sh install           what installing and packaging need; builds everything but the tests
#   setup.sh test [TARGET...]  what the whole test suite needs; builds everything (or the targets named)
#   setup.sh arm64 [TARGET...] the test suite's tools, cross compilers, arm64 libraries and qemu;
#                              cross-builds in build-arm64/ (scripts/cross-arm64.sh runs its tests)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-}
default_build=$root/build
[[ $mode == arm64 ]] && default_build=$root/build-arm64
build=${ORMELIN_BUILD_DIR:-$default_build}
shift || true

run_packages=(
  g++ cmake ninja-build pkgconf            # the tool chain
  qt6-base-dev qt6-qpa-plugins libgl-dev   # Qt 6 Widgets and its platform plugins
  libwebp-dev                              # the renderer's animations (lossless WebP)
  qt6-wayland                              # a Wayland desktop without an X server beside it
  fonts-liberation2                        # a sans serif, so text renders on a bare machine
)
install_packages=(
  dpkg-dev file                            # the Debian package's library dependencies
)
test_packages=(
  libgtest-dev libbenchmark-dev            # tests and benchmarks
  libmpfr-dev                              # the oracle of the sine and cosine
  locales                                  # a comma-decimal locale for the conversion tests
  xvfb xdotool x11-utils x11-apps openbox  # the real program under an X server, with a window manager
  weston xwayland                          # ... and under a Wayland compositor
  desktop-file-utils appstream             # checking the menu entry and the metainfo
  clang clang-tidy                         # fuzzing the conversions (libFuzzer), the static checks
)
arm64_packages=(
  crossbuild-essential-arm64 qemu-user-static                 # compilers, and a processor to run on
  qt6-base-dev:arm64 qt6-qpa-plugins:arm64 libgl-dev:arm64     # what the program links and loads,
  libmpfr-dev:arm64 qt6-wayland:arm64 libgtest-dev:arm64       # ... for arm64, and the tests' oracle
  libwebp-dev:arm64                                            # ... and the renderer's animations
)
case $mode in
  run) packages=("${run_packages[@]}") configure=(-DORMELIN_TESTS=OFF -DORMELIN_BENCHMARKS=OFF) targets=("${@:-ormelin}") ;;
  install) packages=("${run_packages[@]}" "${install_packages[@]}") configure=(-DORMELIN_TESTS=OFF -DORMELIN_BENCHMARKS=OFF) targets=() ;;
  test) packages=("${run_packages[@]}" "${install_packages[@]}" "${test_packages[@]}") configure=(-DORMELIN_TESTS=ON -DORMELIN_BENCHMARKS=ON) targets=("$@") ;;
  arm64) packages=("${run_packages[@]}" "${test_packages[@]}" "${arm64_packages[@]}")
         configure=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DORMELIN_TESTS=ON -DORMELIN_BENCHMARKS=OFF)
         targets=("$@") ;;
  *) echo "usage: setup.sh run|install|test|arm64 [TARGET...]" >&2; exit 2 ;;
esac

sudo=()
((EUID == 0)) || sudo=(sudo)
updated=0
install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  if ((!updated)); then
    "${sudo[@]}" apt-get update -q
    updated=1
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
if [[ $mode == arm64 ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "Adding the arm64 architecture to the package system"
  "${sudo[@]}" dpkg --add-architecture arm64
  "${sudo[@]}" apt-get update -q
  updated=1
fi
install_missing "${packages[@]}"
if [[ $mode == test ]]; then
  # libFuzzer's runtime is versioned with the compiler: the one that belongs to the installed clang.
  install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
fi

# A build tree that exists keeps its configuration when only running or installing; a new one is made
# without the tests, whose tools running does not need.
[[ ($mode == run || $mode == install) && -f $build/CMakeCache.txt ]] && configure=()
# shellcheck disable=SC2086 # ORMELIN_CMAKE_ARGS holds several words
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" ${ORMELIN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" ${targets[0]:+--target "${targets[@]}"}
