#!/usr/bin/env bash
# Runs every built libFuzzer target (a fuzz/fuzz_*.cpp whose binary is in
# BUILD_DIR/bin) for SECONDS each, on a scratch copy of
# its committed corpus (fuzz/corpus/<target>/), so the committed seeds stay
# as they are. Fails when any target crashes, leaks or times out; the
# reproducers land in BUILD_DIR/fuzz-artifacts/<target>/.
#   fuzz/run-all.sh BUILD_DIR [SECONDS]
set -uo pipefail

if (($# < 1 || $# > 2)); then
  echo "usage: $0 BUILD_DIR [SECONDS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/commlog-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The same suppressions as the test suite: leaks inside system libraries only.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../tests/lsan.supp:print_suppressions=0}

failed=()
ran=0
runs=0
for src in "$here"/fuzz_*.cpp; do
  [[ -e $src ]] || continue
  name=$(basename "$src" .cpp)
  exe=$build/bin/$name
  if [[ ! -x $exe ]]; then
    echo "run-all: $name: skipped, not built ($exe missing)" >&2
    continue
  fi
  corpus=$scratch/$name
  mkdir -p "$corpus"
  [[ -d $here/corpus/$name ]] && cp -R "$here/corpus/$name/." "$corpus/"
  artifacts=$build/fuzz-artifacts/$name
  mkdir -p "$artifacts"
  echo "run-all: $name for ${seconds}s on $(find "$corpus" -type f | wc -l) seeds"
  log=$build/fuzz-artifacts/$name.log
  if "$exe" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    n=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    runs=$((runs + ${n:-0}))
    echo "run-all: $name: ok, ${n:-?} runs"
  else
    echo "run-all: $name: FAILED (log $log)" >&2
    grep -E "ERROR|invariant failed|Test unit written" "$log" | head -5 >&2
    failed+=("$name")
  fi
  ran=$((ran + 1))
done

if ((${#failed[@]})); then
  echo "run-all: ${#failed[@]} of $ran targets failed: ${failed[*]}" >&2
  exit 1
fi
if ((ran == 0)); then
  echo "run-all: no fuzz target found" >&2
  exit 1
fi
echo "run-all: all $ran targets ran clean, $runs runs in all"
