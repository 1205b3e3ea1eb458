#!/usr/bin/env bash
# scripts/install.sh's uninstall removes what the install with the same DESTDIR and options wrote, and
# the folders that install made once they are empty, from whatever folder it is run; with no such
# install it removes nothing and says so. The script runs in a stand-in tree whose setup.sh does
# nothing and whose build tree installs four files with names of this run's own, into scratch DESTDIRs
# and a scratch HOME: nothing is installed outside the work folder.
#   install_check.sh SOURCE_DIR WORK_PARENT
set -euo pipefail
source_dir=$1 parent=$2
mkdir -p "$parent"
work=$(mktemp -d "$parent/install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

tree=$work/tree name=ormelin-${work##*.}
mkdir -p "$tree/scripts" "$tree/project" "$work/bin" "$work/home"
cp "$source_dir/scripts/install.sh" "$tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/setup.sh"
# Not root, the script installs for everyone through sudo; here every folder is the user's own.
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$tree/scripts/install.sh" "$tree/scripts/setup.sh" "$work/bin/sudo"
echo "#!/bin/sh" >"$tree/project/program"
cat >"$tree/project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(install_check NONE)
install(PROGRAMS program DESTINATION bin RENAME $name)
install(FILES CMakeLists.txt DESTINATION share/doc/$name RENAME copyright)
install(FILES CMakeLists.txt DESTINATION share/applications RENAME org.$name.desktop)
install(FILES CMakeLists.txt DESTINATION share/icons/hicolor/48x48/apps RENAME org.$name.png)
EOF
cmake -S "$tree/project" -B "$tree/build" -G Ninja >/dev/null
export ORMELIN_BUILD_DIR=$tree/build HOME=$work/home PATH=$work/bin:$PATH
unset DESTDIR
install=$tree/scripts/install.sh
installed=("bin/$name" "share/doc/$name/copyright" "share/applications/org.$name.desktop"
           "share/icons/hicolor/48x48/apps/org.$name.png")

# Everything under a folder, for comparing before and after.
tree_of() { (cd "$1" && find . | sort); }
# Runs install.sh from FOLDER with the rest as its arguments (DESTDIR=... first to set it); its
# output in $log, its exit status returned.
log=$work/log
run_from() {
  local folder=$1
  shift
  (cd "$folder" && env "$@") >"$log" 2>&1
}

# A DESTDIR with a folder the install shares and a file of someone else's in it.
a=$work/a
mkdir -p "$a/usr/local/share/applications"
echo "not Ormelin's" >"$a/usr/local/share/applications/unrelated.desktop"
before=$(tree_of "$a")
usr_local=$(find /usr/local -maxdepth 3 2>/dev/null | sort)

# Installed with a relative DESTDIR.
run_from "$work" DESTDIR=a "$install" || { cat "$log" >&2; fail "the install into DESTDIR=a failed"; }
for file in "${installed[@]}"; do
  [[ -f $a/usr/local/$file ]] || fail "the install into DESTDIR=a wrote no $file"
done

# Uninstalls that name another install, or none: nothing removed anywhere, a non-zero status and a
# message that says there was nothing to remove.
for other in "DESTDIR=" "DESTDIR=$work/b" "DESTDIR=$work/a/usr" "--user"; do
  arguments=("$install" --uninstall)
  if [[ $other == --user ]]; then arguments+=(--user); else arguments=("$other" "${arguments[@]}"); fi
  if run_from / "${arguments[@]}"; then
    fail "'$other --uninstall' after the install into DESTDIR=a succeeded: $(cat "$log")"
  fi
  grep -q "No install of Ormelin" "$log" || fail "'$other --uninstall' does not say there was no such install: $(cat "$log")"
  for file in "${installed[@]}"; do
    [[ -f $a/usr/local/$file ]] || fail "'$other --uninstall' removed DESTDIR=a's $file"
  done
done
[[ $(find /usr/local -maxdepth 3 2>/dev/null | sort) == "$usr_local" ]] || fail "/usr/local changed"

# The same DESTDIR named another way (absolute, through a link) from another folder: exactly the
# install's files and the folders it made go; the shared folder and the other file stay.
ln -s "$work" "$work/link"
run_from / DESTDIR="$work/link/a/" "$install" --uninstall || { cat "$log" >&2; fail "'DESTDIR=a --uninstall' failed"; }
after=$(tree_of "$a")
[[ $after == "$before" ]] || fail "'DESTDIR=a --uninstall' left $a as$(diff <(echo "$before") <(echo "$after") | sed 's/^/  /')"
if run_from / DESTDIR="$a" "$install" --uninstall; then fail "a second 'DESTDIR=a --uninstall' succeeded"; fi

# Installs side by side, one of them twice; a folder the install made that holds a file of someone
# else's by the uninstall stays with it.
for place in "DESTDIR=$work/b" "DESTDIR=$work/b" --user; do
  if [[ $place == --user ]]; then arguments=("$install" --user); else arguments=("$place" "$install"); fi
  run_from "$work" "${arguments[@]}" || { cat "$log" >&2; fail "the install '${arguments[*]}' failed"; }
done
echo "notes" >"$work/b/usr/local/share/doc/$name/notes"
run_from / "$install" --uninstall --user || { cat "$log" >&2; fail "'--uninstall --user' failed"; }
[[ -z $(find "$HOME" -mindepth 1) ]] || fail "'--uninstall --user' left $(find "$HOME" -mindepth 1 | head -n 3)"
[[ -f $work/b/usr/local/bin/$name ]] || fail "'--uninstall --user' removed DESTDIR=b's files"
run_from / DESTDIR="$work/b" "$install" --uninstall || { cat "$log" >&2; fail "'DESTDIR=b --uninstall' failed"; }
left=$(cd "$work/b" && find . -mindepth 1 | sort | tr '\n' ' ')
[[ $left == "./usr ./usr/local ./usr/local/share ./usr/local/share/doc ./usr/local/share/doc/$name ./usr/local/share/doc/$name/notes " ]] ||
  fail "'DESTDIR=b --uninstall' after two installs left: $left"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install.sh's uninstalls removed what their installs wrote, and nothing else"
