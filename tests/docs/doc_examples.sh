#!/usr/bin/env bash
# Runs every example of the documentation as a reader would, against the
# sample dump, and compares what it prints with what the page shows.
#
# An example is a line in a fenced code block that starts with "$ " (a line
# ending in "\" goes on in the next). It runs with bash in a scratch copy of
# the repository's layout: examples/ as shipped, build/demo/bin and
# build/release/bin leading to the built programs, which are on the PATH
# too; no display, so a page must say QT_QPA_PLATFORM=offscreen where a
# program needs one. It must exit 0. The lines after it, up to the next
# example or the end of the block, are its output as shown: each must
# appear in what it prints, in that order; "..." stands for lines left out.
# Blocks without "$ " lines are synopses and are not run.
#   doc_examples.sh SOURCE_DIR BIN_DIR
set -uo pipefail
source=$(cd "$1" && pwd) bin=$(cd "$2" && pwd)

tmp=$(mktemp -d /tmp/commlog-docs.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/work/build/demo" "$tmp/work/build/release" "$tmp/runtime" "$tmp/config"
chmod 700 "$tmp/runtime"
cp -r "$source/examples" "$tmp/work/examples"
ln -s "$bin" "$tmp/work/build/demo/bin"
ln -s "$bin" "$tmp/work/build/release/bin"

failures=0 examples=0

# check PAGE LINE COMMAND EXPECTED...: runs one example.
check() {
  local page=$1 line=$2 command=$3
  shift 3
  local status=0
  examples=$((examples + 1))
  (cd "$tmp/work" &&
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$bin:$PATH" \
      XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" \
      timeout 120 bash -o pipefail -c "$command") >"$tmp/out" 2>"$tmp/err" || status=$?
  local why=""
  if ((status != 0)); then
    why="exit status $status"
  else
    # Each shown line in order; "..." lines skip.
    local position=0 expected
    mapfile -t actual < <(sed 's/[[:space:]]*$//' "$tmp/out")
    for expected in "$@"; do
      expected=$(sed 's/[[:space:]]*$//' <<<"$expected")
      [[ -z $expected || $expected =~ ^[[:space:]]*\.\.\.$ ]] && continue
      while ((position < ${#actual[@]})) && [[ ${actual[position]} != "$expected" ]]; do
        position=$((position + 1))
      done
      if ((position == ${#actual[@]})); then
        why="it does not print, in this order, the line: $expected"
        break
      fi
      position=$((position + 1))
    done
  fi
  if [[ -n $why ]]; then
    failures=$((failures + 1))
    echo "FAIL: $page:$line: \$ $command"
    echo "  $why"
    sed 's/^/  stdout: /' "$tmp/out" | head -n 40
    sed 's/^/  stderr: /' "$tmp/err" | head -n 20
  fi
}

for page in "$source"/README.md "$source"/docs/*.md; do
  name=${page#"$source"/}
  in_block=0 indent="" command="" command_line=0 continued=0 expected=() number=0
  flush() {
    [[ -n $command ]] && check "$name" "$command_line" "$command" "${expected[@]}"
    command="" expected=()
  }
  while IFS= read -r text || [[ -n $text ]]; do
    number=$((number + 1))
    if [[ $text =~ ^([[:space:]]*)\`\`\` ]]; then
      flush
      if ((in_block)); then in_block=0; else in_block=1 indent=${BASH_REMATCH[1]}; fi
      continue
    fi
    ((in_block)) || continue
    text=${text#"$indent"}
    if ((continued)); then
      command+=$'\n'$text
      [[ $text == *\\ ]] || continued=0
    elif [[ $text == '$ '* ]]; then
      flush
      command=${text#'$ '} command_line=$number
      [[ $text == *\\ ]] && continued=1
    elif [[ -n $command ]]; then
      expected+=("$text")
    fi
  done <"$page"
  flush
done

((examples > 0)) || { echo "FAIL: no examples found in $source"; exit 1; }
echo "$examples examples run, $failures failed"
((failures == 0))
