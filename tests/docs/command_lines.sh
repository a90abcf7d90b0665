#!/usr/bin/env bash
# The programs keep the conventions of a command-line tool, and their
# manual pages name every option their --help names and agree with it on
# the plug-in commlog-host loads by default.
#   command_lines.sh BIN_DIR MAN_DIR VERSION
set -uo pipefail
bin=$1 man=$2 version=$3

tmp=$(mktemp -d /tmp/commlog-cli.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# run PROGRAM ARGS...: status in $status, output in $tmp/out and $tmp/err.
run() {
  status=0
  timeout 60 "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
}

for program in commlog-host commlog-dump; do
  run "$bin/$program" --help
  ((status == 0)) || fail "$program --help exits $status"
  [[ -s $tmp/out && ! -s $tmp/err ]] || fail "$program --help does not print on stdout alone"
  options=$(grep -oE -- '--[a-z][a-z-]+' "$tmp/out" | sort -u)
  page=$(MANWIDTH=200 man -l -P cat "$man/$program.1" 2>/dev/null)
  for option in $options; do
    grep -qF -- "$option" <<<"$page" || fail "man $program does not describe $option"
  done
  cp "$tmp/out" "$tmp/help"
  run "$bin/$program" -h
  ((status == 0)) && cmp -s "$tmp/out" "$tmp/help" || fail "$program -h exits $status or differs from --help"

  run "$bin/$program" --version
  ((status == 0)) && [[ $(cat "$tmp/out") == "$program $version" && ! -s $tmp/err ]] ||
    fail "$program --version exits $status and says: $(cat "$tmp/out" "$tmp/err")"

  run "$bin/$program" --no-such-option
  ((status == 2)) || fail "$program --no-such-option exits $status, not 2"
  [[ ! -s $tmp/out && -s $tmp/err ]] || fail "$program --no-such-option does not say why on stderr alone"
done

module=$("$bin/commlog-host" --help | sed -n 's/^ *--module PATH .*default \([^ ]*\) beside the program$/\1/p')
[[ $module == libcominfo.so.[0-9]* ]] || fail "commlog-host --help names no default --module: '$module'"
MANWIDTH=200 man -l -P cat "$man/commlog-host.1" 2>/dev/null | grep -qF "Default: $module beside the program" ||
  fail "man commlog-host does not give $module as the default --module"

# Qt's own warnings come as Qt writes them, without the name of the default
# category in front (a runtime folder open to others makes Qt warn).
mkdir -m 755 "$tmp/open-runtime"
run env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$tmp/open-runtime" "$bin/commlog-host" -NetTap --exit
((status == 0)) && grep -q "^QStandardPaths: wrong permissions on runtime directory" "$tmp/err" &&
  ! grep -q "^default: " "$tmp/err" || fail "commlog-host's Qt warnings read: $(cat "$tmp/err")"

# Without a display commlog-host says so in one line, naming the way to
# run headless, and exits 2; so too with a display it cannot open or a
# platform that cannot start.
for setting in "DISPLAY=" "DISPLAY=:4711" "QT_QPA_PLATFORM=nonesuch"; do
  run env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DISPLAY "$setting" "$bin/commlog-host" -NetTap --exit
  ((status == 2)) || fail "commlog-host with $setting exits $status, not 2"
  [[ $(wc -l <"$tmp/err") == 1 ]] && grep -qF "QT_QPA_PLATFORM=offscreen" "$tmp/err" ||
    fail "commlog-host with $setting says: $(cat "$tmp/err")"
done

((failures == 0)) && echo "command lines: ok"
((failures == 0))
