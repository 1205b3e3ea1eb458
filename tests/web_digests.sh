#!/usr/bin/env bash
# The browser edition's engine under node against this build's: the cross build's parameter sets drawn
# by both, line for line the same fields, pictures and messages; and one digest of the sine and cosine
# over their many arguments.
#   web_digests.sh WEB_TOOLS_DIR DRAW_DIGEST TRIG_DIGEST
set -euo pipefail
tools=$1 draw=$2 trig=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Emscripten 3.1.6's loader takes node 20's fetch for a browser's unless it is switched off.
node=(node --no-experimental-fetch)
sets=$(mktemp) native=$(mktemp) web=$(mktemp)
trap 'rm -f "$sets" "$native" "$web"' EXIT
"$here/tools/parameter-sets.sh" >"$sets"
"$draw" <"$sets" >"$native"
"${node[@]}" "$tools/draw-digest.js" <"$sets" >"$web"
count=$(wc -l <"$sets")
if ! cmp -s "$native" "$web"; then
  echo "WebAssembly and this build draw differently:" >&2
  paste "$sets" "$native" "$web" | awk -F'\t' '$5 != $6' | head -n 5 >&2
  exit 1
fi
[[ $(wc -l <"$web") == "$count" ]] || { echo "only $(wc -l <"$web") of $count drawings" >&2; exit 1; }
echo "WebAssembly draws the $count parameter sets as this build does ($(grep -vc ' ok$' "$web") stop with a message)"
native_trig=$("$trig") web_trig=$("${node[@]}" "$tools/trig-digest.js")
if [[ $native_trig != "$web_trig" ]]; then
  echo "sine and cosine differ: this build $native_trig, WebAssembly $web_trig" >&2
  exit 1
fi
echo "sine and cosine: one digest, $web_trig"
