#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree, checks its control fields, its
# dependencies and its files, unpacks it into a scratch root and runs both programs from there.
#   package_check.sh CPackConfig.cmake WORK_PARENT APP_ID "ICON_SIZES" BUILT_RENDER METAINFO_SOURCE
# CPACK names the cpack of the CMake that configured the tree.
# Everything it writes is in a fresh directory under WORK_PARENT, removed at the end.
set -euo pipefail
config=$1 parent=$2 app_id=$3 icon_sizes=$4 built_render=$5 metainfo_source=$6

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

mkdir -p "$parent"
work=$(mktemp -d "$parent/run.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! "${CPACK:-cpack}" --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
debs=("$work"/out/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
  ls -l "$work/out" >&2
  echo "FAIL: cpack did not write exactly one .deb" >&2
  exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  local actual
  actual=$(field "$1")
  [[ $actual == "$2" ]] || fail "$1 is '$actual', expected '$2'"
}
expect_field Package ormelin
expect_field Section graphics
expect_field Architecture "$(dpkg --print-architecture)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ $(field Description) == *$'\n'* ]] || fail "the Description has no long text"
# A release the software centres show for this version.
release=$(grep -o '<release version="[^"]*"' "$metainfo_source" | head -n 1 | cut -d'"' -f2)
[[ $(field Version) == "$release-"* ]] ||
  fail "Version $(field Version) has no <release> in the metainfo (newest there: $release)"

# Dependencies: each one named, and each satisfied by what this machine has installed, so that the
# package installs on a machine like it.
depends=$(field Depends)
declare -A named=()
IFS=',' read -r -a clauses <<<"$depends"
for clause in "${clauses[@]}"; do
  satisfied=0
  IFS='|' read -r -a alternatives <<<"$clause"
  for alternative in "${alternatives[@]}"; do
    read -r name relation version <<<"$(sed -E 's/[()]/ /g' <<<"$alternative")"
    named[$name]=1
    installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || continue
    if [[ -z ${relation:-} ]] || dpkg --compare-versions "$installed" "$relation" "$version"; then
      satisfied=1
    fi
  done
  ((satisfied)) || fail "dependency '${clause# }' is not satisfied here"
done
# Files: exactly these, owned by root, executables 0755, the rest 0644, directories 0755.
expected=(./usr/bin/ormelin ./usr/bin/ormelin-render
  "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml"
  ./usr/share/man/man1/ormelin.1.gz ./usr/share/man/man1/ormelin-render.1.gz
  ./usr/share/doc/ormelin/copyright ./usr/share/doc/ormelin/changelog.Debian.gz
  ./usr/share/lintian/overrides/ormelin)
for size in $icon_sizes; do expected+=("./usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"); done
dpkg-deb -c "$deb" >"$work/contents"
actual_files=$(awk '$1 ~ /^-/ {print $6}' "$work/contents" | sort)
expected_files=$(printf '%s\n' "${expected[@]}" | sort)
[[ $actual_files == "$expected_files" ]] ||
  fail "the package's files differ from the expected ones:"$'\n'"$(diff <(echo "$expected_files") <(echo "$actual_files"))"
while read -r mode owner _ _ _ path _; do
  [[ $owner == root/root ]] || fail "$path is owned by $owner"
  case $mode in
    d*) want=drwxr-xr-x ;;
    -*) [[ $path == ./usr/bin/* ]] && want=-rwxr-xr-x || want=-rw-r--r-- ;;
    *) want="a file or directory" ;;
  esac
  [[ $mode == "$want" ]] || fail "$path has mode $mode, expected $want"
done <"$work/contents"

# The scratch root.
root=$work/root
dpkg-deb -x "$deb" "$root"

# What the dependencies must bring, whatever the release names its packages: every library the two
# programs load, the toolkit's X11 platform plugin and the panel's font; the Wayland plugin is
# recommended. Each is found by the file it is and the package that owns that file here.
owner() {
  local file=$1 candidate
  for candidate in "$file" "$(realpath "$file")" "${file#/usr}" "/usr${file#/usr}"; do
    dpkg-query -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
  done
  return 1
}
expect_named() {  # WHAT FILE FIELD-NAMES...
  local what=$1 file=$2 package
  shift 2
  if [[ -z $file || ! -e $file ]]; then
    fail "$what is not on this machine"
  elif ! package=$(owner "$file"); then
    fail "no installed package owns $what ($file)"
  elif [[ -z ${named[$package]:-} ]]; then
    fail "Depends lacks $package, which brings $what ($file): $depends"
  fi
}
# The libraries a program names itself; what those load in turn, their own packages bring.
for program in ormelin ormelin-render; do
  binary=$root/usr/bin/$program
  while read -r library; do
    path=$(ldd "$binary" | awk -v name="$library" '$1 == name && $2 == "=>" {print $3}')
    expect_named "$library, which $program loads" "$path"
  done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done
# The sine and cosine are the engine's own: MPFR is the tests' oracle, not the programs'.
[[ $depends != *libmpfr* ]] || fail "Depends names MPFR, which only the tests need: $depends"
plugins=$(dirname "$(find /usr/lib -path '*/qt6/plugins/platforms/libqxcb.so' -print -quit)")
expect_named "the X11 platform plugin" "$plugins/libqxcb.so"
expect_named "the panel's font" "$(find /usr/share/fonts -name LiberationSans-Regular.ttf -print -quit)"
recommends=$(field Recommends)
if [[ -e $plugins/libqwayland-generic.so ]]; then
  wayland=$(owner "$plugins/libqwayland-generic.so") || wayland=""
  [[ -n $wayland && ,$recommends, == *[\ ,]$wayland[\ ,]* ]] ||
    fail "Recommends '$recommends' lacks ${wayland:-the owner of} the Wayland platform plugin"
else
  fail "the Wayland platform plugin is not on this machine"
fi

for program in ormelin ormelin-render; do
  # A run path would point into the build tree of the machine that built the package.
  if readelf -d "$root/usr/bin/$program" | grep -Eq 'RPATH|RUNPATH'; then
    fail "$program has a run path: $(readelf -d "$root/usr/bin/$program" | grep -E 'RPATH|RUNPATH')"
  fi
done
for size in $icon_sizes; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
  [[ -f $icon ]] || continue  # missing from the files above
  # A PNG's width and height are the big-endian words after its signature and the IHDR header.
  read -r w h < <(od -An -j16 -N8 -tu1 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ "$w $h" == "$size $size" ]] || fail "the ${size}x$size icon is ${w}x$h"
done
desktop=$root/usr/share/applications/$app_id.desktop
[[ $(sed -n 's/^Exec=//p' "$desktop") == ormelin ]] || fail "the desktop entry does not run ormelin"
[[ $(sed -n 's/^Icon=//p' "$desktop") == "$app_id" ]] || fail "the desktop entry's icon is not $app_id"
# The installed tree as a software centre reads it: the metainfo, the desktop entry it launches and
# the icon they name, together.
if ! command -v appstreamcli >/dev/null; then
  fail "appstreamcli is missing: install the Debian package appstream (scripts/setup.sh does)"
elif ! appstreamcli validate-tree --no-net "$root" >"$work/tree.log" 2>&1; then
  cat "$work/tree.log" >&2
  fail "appstreamcli does not accept the installed tree"
fi

# The manual pages render without a complaint from groff, and say what they should.
for page in ormelin ormelin-render; do
  manual=$root/usr/share/man/man1/$page.1.gz
  [[ -f $manual ]] || continue  # missing from the files above
  if ! text=$(MANWIDTH=80 man --warnings -l "$manual" 2>"$work/man.log") || [[ -s $work/man.log ]]; then
    cat "$work/man.log" >&2
    fail "man cannot render $page(1) cleanly"
  fi
  [[ $text == *"$page - "* && $text == *SYNOPSIS* ]] || fail "$page(1) has no NAME or SYNOPSIS"
done
if [[ -f $root/usr/share/man/man1/ormelin-render.1.gz ]]; then
  # Every option the renderer's own usage names is in its manual page.
  manual_text=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/ormelin-render.1.gz" 2>/dev/null)
  for option in $("$built_render" --help | grep -oE -- '--[a-z]+|-[a-z]\b' | sort -u); do
    [[ $manual_text == *"$option"* ]] || fail "ormelin-render(1) does not describe $option"
  done
  [[ $manual_text == *"EXIT STATUS"* && $manual_text == *EXAMPLES* ]] ||
    fail "ormelin-render(1) lacks its exit statuses or examples"
fi
# The changelog's newest entry is this package's version.
changelog=$root/usr/share/doc/ormelin/changelog.Debian.gz
if [[ -f $changelog ]]; then
  newest=$(gzip -dc "$changelog" | sed -n '1s/^ormelin (\([^)]*\)).*/\1/p')
  [[ $newest == "$(field Version)" ]] || fail "the changelog's newest entry is '$newest', the package $(field Version)"
fi

# Debian's own checker: no error and no warning. Its pedantic and informational notes are shown, and
# so are the overrides the package carries, each with its reason.
if ! command -v lintian >/dev/null; then
  fail "lintian is missing: install the Debian package lintian (scripts/setup.sh test does)"
else
  lintian --pedantic --info --show-overrides --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  sed 's/^/lintian: /' "$work/lintian.log"
  grep -E '^[EW]: ' "$work/lintian.log" >/dev/null && fail "lintian reports errors or warnings (above)"
fi

# The packaged renderer draws what the built one draws.
if "$root/usr/bin/ormelin-render" -o "$work/packaged.ppm" 2>"$work/render.log" &&
  "$built_render" -o "$work/built.ppm" 2>>"$work/render.log"; then
  cmp -s "$work/packaged.ppm" "$work/built.ppm" || fail "the packaged ormelin-render draws another picture"
else
  cat "$work/render.log" >&2
  fail "ormelin-render does not run from the scratch root"
fi
# The program starts and stays in its event loop until it is stopped.
status=0
timeout 3 "$root/usr/bin/ormelin" >"$work/ormelin.log" 2>&1 || status=$?
if ((status != 124)); then
  cat "$work/ormelin.log" >&2
  fail "ormelin ended by itself with status $status instead of running"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the package builds, holds what it should and runs"
