#!/usr/bin/env bash
# Validates the desktop entry or the AppStream metainfo with the freedesktop tools.
#   validate_data.sh desktop FILE.desktop
#   validate_data.sh metainfo FILE.metainfo.xml
# A missing tool is a failure, not a skip: scripts/setup.sh installs both, and a skipped check
# would let a broken file pass unseen.
set -euo pipefail
kind=$1 file=$2

case $kind in
  desktop) tool=desktop-file-validate package=desktop-file-utils command=(desktop-file-validate "$file") ;;
  # --strict: notes count as failures too, so the file stays clean; --no-net: no network in tests.
  # AppStream before 1.0 (Debian 12) does not know the <developer> tag yet and notes it as unknown:
  # there, notes do not count.
  metainfo)
    tool=appstreamcli package=appstream command=(appstreamcli validate --no-net --strict "$file")
    if command -v appstreamcli >/dev/null && [[ $(appstreamcli --version) =~ ([0-9]+)\.[0-9] ]] && ((BASH_REMATCH[1] < 1)); then
      command=(appstreamcli validate --no-net "$file")
    fi
    ;;
  *) echo "usage: validate_data.sh desktop|metainfo FILE" >&2; exit 2 ;;
esac
if ! command -v "$tool" >/dev/null; then
  echo "$tool is missing: install the Debian package $package (scripts/setup.sh does)" >&2
  exit 1
fi
# desktop-file-validate exits 0 on warnings; anything it prints is a fault of the file.
output=$("${command[@]}" 2>&1) || { echo "$output"; exit 1; }
if [[ $kind == desktop && -n $output ]]; then
  echo "$output"
  exit 1
fi
echo "$output"
echo "$(basename "$file"): valid"
