#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build at once, each for SECONDS, starting from the committed
# corpus. New inputs collect in BUILD/fuzz-corpus/<target>/ and crashes in
# BUILD/fuzz-crashes/<target>-*; copy a crash into tests/fuzz/corpus/<target>/ once fixed.
# Usage: run.sh BUILD SECONDS TARGET...
set -uo pipefail
build=$1 seconds=$2
shift 2
src=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/fuzz-crashes"
# Pictures of a few megabytes a run fill the default quarantine quickly; a smaller one keeps
# eight fuzzers at once within memory.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}
pids=()
for t in "$@"; do
  mkdir -p "$build/fuzz-corpus/$t"
  (cd "$build/fuzz-corpus/$t" && exec "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$t-" \
      "$build/fuzz-corpus/$t" "$src/corpus/$t") >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done
status=0
i=0
for t in "$@"; do
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -a -m1 'stat::number_of_executed_units' "$build/fuzz-$t.log" | awk '{print $2}') runs, no crash"
  else
    echo "$t: FAILED, see $build/fuzz-$t.log and $build/fuzz-crashes/"
    status=1
  fi
  i=$((i + 1))
done
exit $status
