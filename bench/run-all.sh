#!/bin/sh
# Runs every benchmark program in BIN_DIR and prints one table: each figure,
# its baseline measured next to it, the ratio and the goal.
#
#   run-all.sh BIN_DIR          each program 5 times (COMMLOG_BENCH_RUNS);
#                               exit 1 when a goal is missed
#   run-all.sh BIN_DIR --smoke  each benchmark once and as briefly as it runs,
#                               to see that they all still work; judges nothing
#
# How a figure is judged: a ratio goal is measured as pairs, a block of the
# figure and a block of its baseline run next to each other, alternating,
# on one core, so a change of the machine's speed falls on both
# (bench/Pairs.h). Each run reports the median of its pairs' ratios and
# their quartiles, and the table takes the median over the runs. Each run
# is a process of its own, bound to the core that was quietest when it
# started: a process draws its memory layout and its core once, and some
# figures move with both, so one process would judge on one draw. The
# share lines, which judge nothing, take the fastest run of a single
# figure. dump_bench runs once: it times whole programs, three times each.
#
# The visible-window benchmarks (autoroll_bench, host_bench, listwindow_bench) run on a real X
# server: an Xvfb of its own on a free display (the offscreen platform
# draws far cheaper than a screen). Without Xvfb a full run fails with exit 2; a
# smoke run falls back to the offscreen platform.
#
# COMMLOG_BENCH_KEEP=DIR keeps every run's JSON results in DIR.
#
# The save benchmark writes into COMMLOG_BENCH_DIR, by default a scratch
# directory beside BIN_DIR that is removed afterwards. Exit 2 when a
# benchmark fails or a figure has no result.
set -eu

usage() {
  echo "usage: run-all.sh BIN_DIR [--smoke]" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
bin=$1
mode=${2:-full}
case $mode in
  full | --smoke) ;;
  *) usage ;;
esac

programs="capture_bench filter_bench display_bench autoroll_bench host_bench listwindow_bench save_bench memory_bench list_bench dump_bench"
for p in $programs bench_report; do
  if [ ! -x "$bin/$p" ]; then
    echo "run-all: $bin/$p is missing; build the benchmarks first" >&2
    exit 2
  fi
done

if [ "$mode" = --smoke ]; then
  flags="--benchmark_min_time=0.001"
  report_flags=--smoke
  # dump_bench reads 2,000 packets instead of 1,000,000.
  COMMLOG_BENCH_SMOKE=1
  export COMMLOG_BENCH_SMOKE
else
  flags=
  report_flags=
fi
runs=${COMMLOG_BENCH_RUNS:-5}
case $runs in
  '' | *[!0-9]* | 0) echo "run-all: COMMLOG_BENCH_RUNS must be a positive number" >&2; exit 2 ;;
esac

out=$(mktemp -d "${TMPDIR:-/tmp}/commlog-bench.XXXXXX")
scratch=
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$out" ${scratch:+"$scratch"}
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if [ -z "${COMMLOG_BENCH_DIR:-}" ]; then
  scratch=$(mktemp -d "$bin/../bench-scratch.XXXXXX")
  COMMLOG_BENCH_DIR=$scratch
fi
export COMMLOG_BENCH_DIR
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Qt's runtime and settings files stay out of the user's own.
XDG_RUNTIME_DIR="$out/runtime"
XDG_CONFIG_HOME="$out/config"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
export XDG_RUNTIME_DIR XDG_CONFIG_HOME

# An Xvfb for the visible window; its display number, or empty.
start_xvfb() {
  command -v Xvfb >/dev/null 2>&1 || return 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  i=0
  while [ $i -lt 100 ] && ! grep -q . "$out/display" 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
  done
  grep -q . "$out/display" 2>/dev/null
}
x_display=
if start_xvfb; then
  x_display=":$(tr -d '\n' <"$out/display")"
elif [ "$mode" != --smoke ]; then
  echo "run-all: Xvfb is needed for the visible-window benchmark (apt-get install xvfb)" >&2
  exit 2
fi

status=0
for p in $programs; do
  echo "run-all: $p" >&2
  if { [ "$p" = autoroll_bench ] || [ "$p" = host_bench ] || [ "$p" = listwindow_bench ]; } && [ -n "$x_display" ]; then
    run() { DISPLAY=$x_display QT_QPA_PLATFORM=xcb "$@"; }
  else
    run() { "$@"; }
  fi
  n=$runs
  if [ "$mode" = --smoke ] || [ "$p" = dump_bench ]; then n=1; fi
  i=1
  while [ $i -le $n ]; do
    # shellcheck disable=SC2086 # flags are words on purpose
    if ! run "$bin/$p" $flags --benchmark_out="$out/$p.$i.json" --benchmark_out_format=json >"$out/$p.log" 2>&1; then
      echo "run-all: $p failed:" >&2
      cat "$out/$p.log" >&2
      status=2
      break
    fi
    i=$((i + 1))
  done
done

set -- "$out"/*.json
[ -e "$1" ] || exit 2
# Each run's own results, for a closer look.
if [ -n "${COMMLOG_BENCH_KEEP:-}" ]; then
  mkdir -p "$COMMLOG_BENCH_KEEP" && cp "$@" "$COMMLOG_BENCH_KEEP/"
fi
report=0
"$bin/bench_report" $report_flags "$@" || report=$?
[ "$status" -ne 0 ] && exit "$status"
exit "$report"
