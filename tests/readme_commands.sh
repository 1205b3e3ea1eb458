#!/usr/bin/env bash
# Runs the README's commands, in the order the README gives them, in a copy of the work tree as a
# fresh clone has it (the files git tracks or would add, no build), so that the README cannot drift
# from the program. Sweeps are made small; the program started by ./run.sh and the web server are
# stopped once seen running; installing goes into a scratch DESTDIR and HOME; the Debian package is
# built and checked by its own test and not installed on this machine.
#   readme_commands.sh SOURCE_DIR WORK_PARENT
set -euo pipefail
source_dir=$1 parent=$2
mkdir -p "$parent"
work=$(mktemp -d "$parent/run.XXXXXX")
background=()
cleanup() {
  for pid in "${background[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

clone=$work/ormelin
mkdir -p "$clone"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r cp --parents -t "$clone" 2>/dev/null) ||
  true
[[ -f $clone/README.md ]] || { echo "FAIL: could not copy the work tree" >&2; exit 1; }
# As a newcomer runs them: none of the project's own settings from the environment of this run.
while IFS= read -r name; do unset "$name"; done < <(compgen -e | grep '^ORMELIN_' || true)
export HOME=$work/home QT_QPA_PLATFORM=offscreen
destdir=$work/dest  # for the installs under /usr/local
mkdir -p "$HOME"

# The commands of the README's sh blocks, one a line, comments left out.
mapfile -t commands < <(awk '/^```sh$/ {inside = 1; next} /^```$/ {inside = 0} inside && !/^ *(#|$)/' "$clone/README.md")
((${#commands[@]} > 5)) || { echo "FAIL: found only ${#commands[@]} commands in the README" >&2; exit 1; }

# Sweeps small enough for a test: the same commands with fewer frames.
small() {
  sed -e 's/--sweep horizontal 1 360 1 /--sweep horizontal 1 360 60 /' \
      -e 's/--sweep coordinate 0 255 1 /--sweep coordinate 0 255 51 /' \
      -e 's/--sweep vertical -30 30 5 /--sweep vertical -30 30 20 /' <<<"$1"
}

# Runs COMMAND in the background in its own process group and waits until LOG matches PATTERN or
# the command ends; true when the pattern came while it ran.
started() {
  local command=$1 log=$2 pattern=$3 seconds=$4
  setsid bash -c "$command" >"$log" 2>&1 &
  local pid=$!
  background+=("$pid")
  for ((i = 0; i < seconds * 10; ++i)); do
    if grep -Eq "$pattern" "$log" 2>/dev/null; then return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The processes running PROGRAM (procps may not be installed).
running() {
  local process
  for process in /proc/[0-9]*; do
    [[ $(readlink "$process/exe" 2>/dev/null) == "$1" ]] && echo "${process#/proc/}"
  done
  return 0
}

# Runs a command as the README gives it (with a smaller sweep); false, with its output shown, if it
# fails.
run() {
  if ! (set -e; eval "$(small "$1")") >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    fail "'$1' failed"
    return 1
  fi
}

system_bin=$destdir/usr/local/bin user_bin=$HOME/.local/bin
cd "$clone"
for command in "${commands[@]}"; do
  echo "== $command"
  log=$work/command.log
  bare=$(sed -E 's/ *#.*//' <<<"$command")
  case $bare in
    ./run.sh)
      # It sets up, builds, then runs the program until it is closed: seen running, then stopped.
      setsid bash -c "$command; echo exited with \$?" >"$log" 2>&1 &
      background+=("$!")
      seen=0
      for ((i = 0; i < 9000; ++i)); do  # 15 minutes for a set-up and build from scratch
        if [[ -n $(running "$clone/build/ormelin") ]]; then seen=1; break; fi
        kill -0 "${background[-1]}" 2>/dev/null || break
        sleep 0.1
      done
      ((seen)) && sleep 2
      if ((!seen)) || [[ -z $(running "$clone/build/ormelin") ]]; then
        tail -n 20 "$log" >&2
        fail "./run.sh did not start build/ormelin, or it did not stay running"
      fi
      for pid in $(running "$clone/build/ormelin"); do kill "$pid"; done
      ;;
    scripts/serve-web.sh*)
      if started "$bare 0" "$log" 'http://127\.0\.0\.1:[0-9]+' 30; then
        address=$(grep -Eo 'http://127\.0\.0\.1:[0-9]+/?' "$log" | head -n 1)
        python3 -c 'import sys, urllib.request; sys.exit(b"<canvas" not in urllib.request.urlopen(sys.argv[1]).read())' \
          "$address" || fail "$address does not serve the page"
      else
        cat "$log" >&2
        fail "scripts/serve-web.sh did not print its address"
      fi
      ;;
    *--package*)
      echo "(not run here: it installs on this machine; the package test builds and checks the package)"
      ;;
    "scripts/install.sh" | "scripts/install.sh --uninstall")
      # Into the scratch DESTDIR; as a user whose sudo asks for a password they cannot run here.
      if ((EUID != 0)) && ! sudo -n true 2>/dev/null; then
        echo "(not run: it needs root, and sudo asks for a password)"
      elif DESTDIR=$destdir run "$command"; then
        if [[ $bare == *--uninstall ]]; then
          [[ ! -e $system_bin/ormelin ]] || fail "'$bare' left $system_bin/ormelin"
        else
          [[ -x $system_bin/ormelin && -x $system_bin/ormelin-render ]] || fail "'$bare' installed no programs in $system_bin"
        fi
      fi
      ;;
    "scripts/install.sh --user" | "scripts/install.sh --uninstall --user")
      if run "$command"; then
        if [[ $bare == *--uninstall* ]]; then
          [[ ! -e $user_bin/ormelin ]] || fail "'$bare' left $user_bin/ormelin"
        else
          [[ -x $user_bin/ormelin && -x $user_bin/ormelin-render && -f $HOME/.local/share/man/man1/ormelin.1.gz ]] ||
            fail "'$bare' installed no programs or manual pages under ~/.local"
        fi
      fi
      ;;
    *) run "$command" || true ;;
  esac
done

# What the commands should have left behind.
for file in cut.png turning-cube.webp moving-cut.webp frames/cube-000.png frames/cube-003.png red.png green.png; do
  [[ -s $file ]] || fail "the README's commands made no $file"
done
# Each uninstall came after its install: nothing of the program is left.
if [[ -n $(find "$destdir" "$HOME/.local" -type f 2>/dev/null) ]]; then
  fail "the uninstalls left files: $(find "$destdir" "$HOME/.local" -type f 2>/dev/null | head -n 5)"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the README's ${#commands[@]} commands work from a fresh clone"
