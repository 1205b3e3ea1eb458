#!/usr/bin/env bash
# The layers beneath the windows use nothing but the language's library and POSIX, so that the browser
# edition compiles them as they are: no toolkit, no window system, no header of another layer above.
# Their targets see only the folders below them; this holds the library headers too. Their tests and
# the helpers those share use no toolkit either (they may use GoogleTest and the oracles' libraries).
# Prints each include that breaks the rule and fails if there is one.
#   toolkit_free.sh SOURCE_ROOT
set -euo pipefail
cd "$1"
status=0
includes() { grep -nE '^\s*#\s*include\s*<' "$1"/*.h "$1"/*.cpp /dev/null 2>/dev/null || true; }
header() { sed -E 's/^[^<]*<([^>]*)>.*/\1/' <<<"${1#*:*:}"; }
for folder in arithmetic engine scene; do
  while IFS= read -r line; do
    header=$(header "$line")
    # The standard library's headers are lower-case words; the one POSIX header is named.
    if [[ ! $header =~ ^[a-z_]+$ && $header != locale.h ]]; then
      echo "$line"
      status=1
    fi
  done < <(includes "$folder")
done
for folder in tests/arithmetic tests/engine tests/scene tests/support; do
  while IFS= read -r line; do
    header=$(header "$line")
    # Qt's headers are its classes' names and its modules' folders.
    if [[ $header =~ ^(Q|qt) ]]; then
      echo "$line"
      status=1
    fi
  done < <(includes "$folder")
done
exit $status
