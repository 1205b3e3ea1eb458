#!/usr/bin/env bash
# Installs the Debian packages that are missing for one kind of work, then configures and builds in
# build/. Quick when nothing changed. Used by run.sh and test.sh; works on Debian 12 and 13.
#   setup.sh run [TARGET...]   what running needs; builds the two programs (or the targets named)
#   setup.sh install           what installing and packaging need; builds everything but the tests
#   setup.sh test [TARGET...]  what the whole test suite needs; builds everything (or the targets named)
#   setup.sh arm64 [TARGET...] the test suite's tools, cross compilers, arm64 libraries and qemu;
#                              cross-builds in build-arm64/ (scripts/cross-arm64.sh runs its tests)
#   setup.sh web               Emscripten; builds the browser edition in build-web/, the site in
#                              build-web/site/ (scripts/serve-web.sh serves it)
# The test suite includes the browser edition's tests: `test` also sets up and builds what `web` does,
# with the browsers and the drivers that the tests use.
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
  scdoc                                    # the manual pages, from their plain-text sources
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
  lintian man-db                           # checking the Debian package and its manual pages
  webp                                     # img2webp, the animations' benchmark's yardstick
)
web_packages=(
  emscripten cmake ninja-build             # C++ to WebAssembly, with its prebuilt system libraries
  nodejs node-acorn                        # Emscripten's JavaScript tools (acorn: its optimizer's parser)
)
web_test_packages=(
  chromium firefox-esr                     # two browser engines, headless
  webkit2gtk-driver python3-selenium xvfb  # ... WebKit, through WebDriver under an X server,
  chromium-driver xauth                    # ... and Chromium through WebDriver too
)
arm64_packages=(
  crossbuild-essential-arm64 qemu-user-static                 # compilers, and a processor to run on
  qt6-base-dev:arm64 qt6-qpa-plugins:arm64 libgl-dev:arm64     # what the program links and loads,
  libmpfr-dev:arm64 qt6-wayland:arm64 libgtest-dev:arm64       # ... for arm64, and the tests' oracle
  libwebp-dev:arm64                                            # ... and the renderer's animations
)
case $mode in
  run) packages=("${run_packages[@]}") configure=(-DORMELIN_TESTS=OFF -DORMELIN_BENCHMARKS=OFF) targets=("$@")
       ((${#targets[@]})) || targets=(ormelin ormelin-render) ;;
  install) packages=("${run_packages[@]}" "${install_packages[@]}") configure=(-DORMELIN_TESTS=OFF -DORMELIN_BENCHMARKS=OFF) targets=() ;;
  test) packages=("${run_packages[@]}" "${install_packages[@]}" "${test_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}")
        configure=(-DORMELIN_TESTS=ON -DORMELIN_BENCHMARKS=ON -DORMELIN_WEB_BUILD="$root/build-web") targets=("$@") ;;
  web) packages=("${web_packages[@]}") configure=() targets=() ;;
  arm64) packages=("${run_packages[@]}" "${test_packages[@]}" "${arm64_packages[@]}")
         configure=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DORMELIN_TESTS=ON -DORMELIN_BENCHMARKS=OFF)
         targets=("$@") ;;
  *) echo "usage: setup.sh run|install|test|arm64|web [TARGET...]" >&2; exit 2 ;;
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

# The browser edition, always in build-web/: Emscripten's own CMake toolchain, the software extended
# format. Emscripten 3.1.6's optimizer finds Debian's acorn only through NODE_PATH.
build_web() {
  local web=$root/build-web werror=OFF
  [[ ${ORMELIN_CMAKE_ARGS:-} == *-DORMELIN_WERROR=ON* ]] && werror=ON
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  emcmake cmake -S "$root" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORMELIN_WERROR=$werror >/dev/null
  cmake --build "$web"
}
if [[ $mode == web ]]; then
  build_web
  echo "The site is $root/build-web/site/ ($(du -sh --apparent-size "$root/build-web/site" | cut -f1)); scripts/serve-web.sh serves it"
  exit 0
fi
if [[ $mode == test ]]; then
  build_web
  # The tests' drivers (puppeteer-core, axe-core) at the versions the lock file pins. A Node.js from
  # outside Debian may bring its own npm.
  command -v npm >/dev/null || install_missing npm
  if [[ ! -d $root/web/tests/node_modules || $root/web/tests/package-lock.json -nt $root/web/tests/node_modules ]]; then
    # Without npm's registry (a network that does not reach it, or one whose certificates this system
    # does not trust) those tests are skipped, loudly; the WebDriver tests need Debian's packages only.
    if (cd "$root/web/tests" && npm ci --no-audit --no-fund --loglevel=error); then
      touch "$root/web/tests/node_modules"
    else
      rm -rf "$root/web/tests/node_modules"
      echo "WARNING: npm could not install puppeteer-core and axe-core: the tests in Chromium and Firefox through" >&2
      echo "WARNING: puppeteer-core will be skipped; those through WebDriver (WebKit, Chromium) still run" >&2
    fi
  fi
fi

# A build tree that exists keeps its configuration when only running or installing; a new one is made
# without the tests, whose tools running does not need.
[[ ($mode == run || $mode == install) && -f $build/CMakeCache.txt ]] && configure=()
# shellcheck disable=SC2086 # ORMELIN_CMAKE_ARGS holds several words
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" ${ORMELIN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" ${targets[0]:+--target "${targets[@]}"}
