#!/usr/bin/env bash
# The layers beneath the windows use nothing but the language's library and POSIX, so that the browser
# edition compiles them as they are: no toolkit, no window system, no header of another layer above.
# Their targets see only the folders below them; this holds the library headers too. Prints each
# include that breaks the rule and fails if there is one.
#   toolkit_free.sh SOURCE_ROOT
set -euo pipefail
cd "$1"
status=0
for folder in arithmetic engine scene; do
  while IFS= read -r line; do
    header=$(sed -E 's/^[^<]*<([^>]*)>.*/\1/' <<<"${line#*:*:}")
    # The standard library's headers are lower-case words; the one POSIX header is named.
    if [[ ! $header =~ ^[a-z_]+$ && $header != locale.h ]]; then
      echo "$line"
      status=1
    fi
  done < <(grep -nE '^\s*#\s*include\s*<' "$folder"/*.h "$folder"/*.cpp /dev/null || true)
done
exit $status
