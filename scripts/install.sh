#!/usr/bin/env bash
# Installs Ormelin, or removes it again. Sets up and builds first, as setup.sh install does; uses sudo
# for what needs root when you are not root.
#   install.sh              into /usr/local (DESTDIR, if set, is put before it, as for `cmake --install`)
#   install.sh --user       into ~/.local, for you alone, without root
#   install.sh --package    builds the Debian package and installs it with apt
#   install.sh --uninstall [--user | --package]   removes what that installed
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
# What each installation wrote, for its removal.
manifest=$build/installed-system.txt
((user)) && manifest=$build/installed-user.txt

if ((uninstall && package)); then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q ormelin
  exit 0
fi
if ((uninstall)); then
  if [[ ! -f $manifest ]]; then
    echo "Nothing to remove: $manifest, the list of what was installed, is not there" >&2
    exit 1
  fi
  # The files the installation wrote, one a line, under DESTDIR as they were written.
  while IFS= read -r file || [[ -n $file ]]; do
    "${sudo[@]}" rm -f "${DESTDIR:-}$file"
  done <"$manifest"
  rm -f "$manifest"
  echo "Removed Ormelin from ${DESTDIR:-}$prefix"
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
"${sudo[@]}" ${DESTDIR:+env DESTDIR="$DESTDIR"} cmake --install "$build" --prefix "$prefix"
"${sudo[@]}" mv "$build/install_manifest.txt" "$manifest"
echo "Installed Ormelin in ${DESTDIR:-}$prefix"
