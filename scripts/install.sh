#!/usr/bin/env bash
# Installs Ormelin, or removes it again. Sets up and builds first, as setup.sh install does; uses sudo
# for what needs root when you are not root.
#   install.sh              into /usr/local (DESTDIR, if set, is put before it, as for `cmake --install`)
#   install.sh --user       into ~/.local, for you alone, without root
#   install.sh --package    builds the Debian package and installs it with apt
#   install.sh --uninstall [--user | --package]   removes what the install with the same options (and
#                                                 DESTDIR) wrote, and the folders it made, if empty
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORMELIN_BUILD_DIR:-$root/build}
user=0 package=0 uninstall=0
for argument in "$@"; do
  case $argument in
    --user) user=1 ;;
    --package) package=1 ;;
    --uninstall) uninstall=1 ;;
    *) echo "usage: install.sh [--uninstall] [--user | --package]" >&2; exit 2 ;;
  esac
done
sudo=()
((EUID == 0 || user)) || sudo=(sudo)
prefix=/usr/local
((user)) && prefix=$HOME/.local

if ((uninstall && package)); then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q ormelin
  exit 0
fi

# An install is known by where it went, DESTDIR and the prefix, both made absolute: a relative DESTDIR
# or one reached through a link names the same install from any folder. Its manifest lists what it
# wrote there, with the place on its first lines.
destdir=
[[ -n ${DESTDIR:-} ]] && destdir=$(realpath -m -- "$DESTDIR")
[[ $destdir == / ]] && destdir=
prefix=$(realpath -m -- "$prefix")
if [[ $destdir$prefix == *$'\n'* ]]; then
  echo "install.sh: DESTDIR and the prefix cannot hold a line break" >&2
  exit 2
fi
place="${destdir}$prefix"
manifest=$build/installed-$(printf '%s\n%s\n' "$destdir" "$prefix" | sha256sum | cut -c1-16).txt
header=("# What scripts/install.sh wrote; --uninstall with the same DESTDIR and options removes it"
        "destdir	$destdir" "prefix	$prefix")
recorded() {
  [[ -f $manifest ]] && [[ $(head -n 3 "$manifest") == "$(printf '%s\n' "${header[@]}")" ]]
}

if ((uninstall)); then
  if ! recorded; then
    echo "No install of Ormelin in $place to remove: none is recorded in $build (give the DESTDIR and" \
         "options the install had); nothing removed" >&2
    for other in "$build"/installed-*.txt; do
      [[ -f $other ]] || continue
      if [[ $(sed -n 1p "$other") == "${header[0]}" ]]; then
        echo "  recorded: $(sed -n '2s/^destdir\t//p' "$other")$(sed -n '3s/^prefix\t//p' "$other")" >&2
      else
        echo "  $other, by an older install.sh, does not say where it installed: remove what it lists by hand" >&2
      fi
    done
    exit 1
  fi
  files=() folders=()
  while IFS=$'\t' read -r kind path; do
    case $kind in
      file) files+=("$path") ;;
      folder) folders+=("$path") ;;
    esac
  done < <(tail -n +4 "$manifest")
  ((${#files[@]} == 0)) || "${sudo[@]}" rm -f -- "${files[@]}"
  # The folders the install made, each after those in it, and only if nothing else is in them now.
  while IFS= read -r -d '' folder; do
    if [[ -d $folder ]]; then "${sudo[@]}" rmdir --ignore-fail-on-non-empty -- "$folder"; fi
  done < <(((${#folders[@]} == 0)) || printf '%s\0' "${folders[@]}" | sort -zr)
  rm -f "$manifest"
  echo "Removed Ormelin from $place"
  exit 0
fi

"$root/scripts/setup.sh" install
if ((package)); then
  cmake --build "$build" --target package
  debs=("$build"/ormelin_*.deb)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${debs[-1]}"
  echo "Installed the package ormelin; scripts/install.sh --uninstall --package removes it"
  exit 0
fi
# The files an install writes, learnt from one into a scratch folder first, tell which folders it is
# going to make: those not there yet, which its uninstall removes again once empty.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null
folders=()
# (CMake ends its manifest's last line with no line break.)
while IFS= read -r file || [[ -n $file ]]; do
  folder=${file%/*}
  while [[ -n $folder && ! -e $destdir$folder ]]; do
    folders+=("$destdir$folder")
    folder=${folder%/*}
  done
done <"$build/install_manifest.txt"
"${sudo[@]}" ${destdir:+env DESTDIR="$destdir"} cmake --install "$build" --prefix "$prefix"
# Installed again in the same place, the manifest keeps what the earlier install wrote as well.
{
  printf '%s\n' "${header[@]}"
  {
    if recorded; then tail -n +4 "$manifest"; fi
    ((${#folders[@]} == 0)) || printf 'folder\t%s\n' "${folders[@]}"
    while IFS= read -r file || [[ -n $file ]]; do printf 'file\t%s\n' "$destdir$file"; done <"$build/install_manifest.txt"
  } | sort -u
} >"$manifest.new"
mv "$manifest.new" "$manifest"
"${sudo[@]}" rm -f "$build/install_manifest.txt"
echo "Installed Ormelin in $place"
