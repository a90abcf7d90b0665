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
# Blocks without "$ " lines are synopses and are not run. The examples of a
# page run one after the other in one shell, as a reader types them, so a
# variable set by one is there for the next; mktemp makes its folders in
# the runner's own scratch (TMPDIR). README.md's examples must leave
# nothing in the checkout.
#   doc_examples.sh SOURCE_DIR BIN_DIR
set -uo pipefail
source=$(cd "$1" && pwd) bin=$(cd "$2" && pwd)

tmp=$(mktemp -d /tmp/commlog-docs.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/work/build/demo" "$tmp/work/build/release" "$tmp/runtime" "$tmp/config" "$tmp/scratch"
chmod 700 "$tmp/runtime"
cp -r "$source/examples" "$tmp/work/examples"
ln -s "$bin" "$tmp/work/build/demo/bin"
ln -s "$bin" "$tmp/work/build/release/bin"

failures=0 examples=0

# files: what the checkout copy holds, one path a line.
files() { (cd "$tmp/work" && find . | sort); }

# run_page NAME: runs the examples collected in $tmp/page in one shell.
run_page() {
  local name=$1 n before
  : >"$tmp/page/all.sh"
  for ((n = 1; n <= count; n++)); do
    printf 'source %q >%q 2>%q </dev/null; echo $? >%q\n' "$tmp/page/$n.sh" "$tmp/page/$n.out" \
      "$tmp/page/$n.err" "$tmp/page/$n.status" >>"$tmp/page/all.sh"
  done
  before=$(files)
  (cd "$tmp/work" &&
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$bin:$PATH" TMPDIR="$tmp/scratch" \
      XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" \
      timeout 240 bash -o pipefail "$tmp/page/all.sh") </dev/null >/dev/null 2>&1
  for ((n = 1; n <= count; n++)); do check "$name" "$n"; done
  if [[ $name == README.md ]]; then
    local left
    left=$(comm -13 <(echo "$before") <(files))
    if [[ -n $left ]]; then
      failures=$((failures + 1))
      echo "FAIL: $name: its examples leave in the checkout: $left"
    fi
  fi
}

# check PAGE N: compares example N of the page with what it did.
check() {
  local page=$1 n=$2 line command status why=""
  line=$(cat "$tmp/page/$n.line") command=$(cat "$tmp/page/$n.sh")
  examples=$((examples + 1))
  if [[ ! -f $tmp/page/$n.status ]]; then
    why="it did not run (an example before it ended the shell, or the page took too long)"
  elif status=$(cat "$tmp/page/$n.status") && ((status != 0)); then
    why="exit status $status"
  else
    # Each shown line in order; "..." lines skip.
    local position=0 expected
    mapfile -t actual < <(sed 's/[[:space:]]*$//' "$tmp/page/$n.out")
    while IFS= read -r expected; do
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
    done <"$tmp/page/$n.expected"
  fi
  if [[ -n $why ]]; then
    failures=$((failures + 1))
    echo "FAIL: $page:$line: \$ $command"
    echo "  $why"
    [[ -f $tmp/page/$n.out ]] && sed 's/^/  stdout: /' "$tmp/page/$n.out" | head -n 40
    [[ -f $tmp/page/$n.err ]] && sed 's/^/  stderr: /' "$tmp/page/$n.err" | head -n 20
  fi
}

for page in "$source"/README.md "$source"/docs/*.md; do
  name=${page#"$source"/}
  rm -rf "$tmp/page"
  mkdir "$tmp/page"
  in_block=0 indent="" continued=0 number=0 count=0 open=0
  while IFS= read -r text || [[ -n $text ]]; do
    number=$((number + 1))
    if [[ $text =~ ^([[:space:]]*)\`\`\` ]]; then
      if ((in_block)); then in_block=0; else in_block=1 indent=${BASH_REMATCH[1]}; fi
      continued=0 open=0
      continue
    fi
    ((in_block)) || continue
    text=${text#"$indent"}
    if ((continued)); then
      printf '%s\n' "$text" >>"$tmp/page/$count.sh"
      [[ $text == *\\ ]] || continued=0
    elif [[ $text == '$ '* ]]; then
      count=$((count + 1))
      printf '%s\n' "${text#'$ '}" >"$tmp/page/$count.sh"
      echo "$number" >"$tmp/page/$count.line"
      : >"$tmp/page/$count.expected"
      open=$count
      [[ $text == *\\ ]] && continued=1
    elif ((open)); then
      printf '%s\n' "$text" >>"$tmp/page/$open.expected"
    fi
  done <"$page"
  ((count > 0)) && run_page "$name"
done

# The README's first step, ./run demo without a display: its picture goes
# to the demo's build folder, and the checkout stays as it was.
before=$(files)
(cd "$tmp/work" &&
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$tmp/config" \
    XDG_RUNTIME_DIR="$tmp/runtime" timeout 120 "$source/host/demo.sh" build/demo/bin) >"$tmp/demo.out" 2>&1 ||
  { failures=$((failures + 1)) && echo "FAIL: host/demo.sh: $(cat "$tmp/demo.out")"; }
left=$(comm -13 <(echo "$before") <(files))
if [[ $left != ./build/demo/demo.png ]] || ! grep -qF "$tmp/work/build/demo/demo.png" "$tmp/demo.out"; then
  failures=$((failures + 1))
  echo "FAIL: host/demo.sh leaves '$left' in the checkout and says: $(cat "$tmp/demo.out")"
fi

((examples > 0)) || { echo "FAIL: no examples found in $source"; exit 1; }
echo "$examples examples run, $failures failed"
((failures == 0))
