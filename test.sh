#!/usr/bin/env bash
# Sets up everything that is missing, builds, and runs the whole test suite (headless).
# ORMELIN_SANITIZE=1 ./test.sh does the same with AddressSanitizer and UndefinedBehaviorSanitizer, in
# build-sanitize/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [[ ${ORMELIN_SANITIZE:-0} == 1 ]]; then
  export ORMELIN_BUILD_DIR=${ORMELIN_BUILD_DIR:-$root/build-sanitize}
  # The browser edition has nothing of the sanitized code: its tests run with the plain build only.
  export ORMELIN_CMAKE_ARGS="${ORMELIN_CMAKE_ARGS:-} -DORMELIN_SANITIZE=ON -DORMELIN_BENCHMARKS=OFF -DORMELIN_WEB_BUILD="
  # Every report fails the run; the few leaks inside system libraries are listed in tests/lsan.supp.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
"$root/scripts/setup.sh" test
cd "${ORMELIN_BUILD_DIR:-$root/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
