#!/bin/sh
# Runs every benchmark program in BIN_DIR and prints one table: each figure,
# its baseline measured in the same run, the ratio and the goal.
#
#   run-all.sh BIN_DIR          5 repetitions of each, judged by their medians;
#                               exit 1 when a goal is missed
#   run-all.sh BIN_DIR --smoke  each benchmark once and as briefly as it runs,
#                               to see that they all still work; judges nothing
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

programs="capture_bench filter_bench display_bench autoroll_bench save_bench memory_bench dump_bench"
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
  # Interleaved repetitions spread a busy moment of the machine over all
  # figures instead of one.
  flags="--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true"
  report_flags=
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/commlog-bench.XXXXXX")
scratch=
cleanup() { rm -rf "$out" ${scratch:+"$scratch"}; }
trap cleanup EXIT
trap 'exit 130' INT TERM
if [ -z "${COMMLOG_BENCH_DIR:-}" ]; then
  scratch=$(mktemp -d "$bin/../bench-scratch.XXXXXX")
  COMMLOG_BENCH_DIR=$scratch
fi
export COMMLOG_BENCH_DIR
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

status=0
for p in $programs; do
  echo "run-all: $p" >&2
  # shellcheck disable=SC2086 # flags are words on purpose
  if ! "$bin/$p" $flags --benchmark_out="$out/$p.json" --benchmark_out_format=json >"$out/$p.log" 2>&1; then
    echo "run-all: $p failed:" >&2
    cat "$out/$p.log" >&2
    status=2
  fi
done

set -- "$out"/*.json
[ -e "$1" ] || exit 2
report=0
"$bin/bench_report" $report_flags "$@" || report=$?
[ "$status" -ne 0 ] && exit "$status"
exit "$report"
