#!/usr/bin/env bash
# Runs every benchmark program of a build and prints each ratio against its
# target. Builds nothing: build first (scripts/test.sh or cmake --build).
#
#   bench/run.sh [build folder] [benchmark options …]
#
# Every program named *_bench is run (helpers beside them, such as the bare
# window the start-up benchmark compares with, are not benchmarks). The build
# folder defaults to build/. Options such as --benchmark_min_time=2 or
# --benchmark_filter=… go to every program. A benchmark that states a ratio
# reports the counters "ratio" (measured) and "target" (the most it may be); one
# line per such benchmark: name, ratio, target, the floor when it reports one
# (the ratio its bare reference reaches here), "met" or "NOT met". Each program
# may run PEXLO_BENCH_LIMIT_S seconds at most (default 1800); one that takes
# longer is stopped and named. The exit status is non-zero when a target is not
# met, a benchmark failed, a program could not run or was stopped.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build="$1"
  shift
fi
bench_dir="$build/bench"
if [ ! -d "$bench_dir" ]; then
  echo "no benchmarks in $bench_dir: build first" >&2
  exit 2
fi

limit="${PEXLO_BENCH_LIMIT_S:-1800}"
status=0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

found=0
for program in "$bench_dir"/*_bench; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  found=1
  name="$(basename "$program")"
  json="$work/$name.json"
  echo "== $name" >&2
  # TERM at the limit, KILL 10 s later when that is not enough.
  timeout --kill-after=10 "$limit" "$program" --benchmark_format=json "$@" >"$json" 2>"$work/$name.err"
  result=$?
  if [ "$result" -eq 124 ] || [ "$result" -eq 137 ]; then
    echo "$name: still running after ${limit} s: stopped (it hangs or is far too slow)" >&2
    tail -n 5 "$work/$name.err" >&2
    status=1
    continue
  fi
  if [ "$result" -ne 0 ]; then
    echo "$name: the program failed" >&2
    tail -n 5 "$work/$name.err" >&2
    status=1
    continue
  fi
  # A filter that matches none of a program's benchmarks leaves no report.
  if [ ! -s "$json" ]; then
    continue
  fi
  python3 - "$json" <<'PY' || status=1
import json, sys

with open(sys.argv[1]) as f:
    report = json.load(f)
# With --benchmark_repetitions the median stands for the runs of one benchmark.
runs = report.get("benchmarks", [])
medians = {r.get("run_name") for r in runs if r.get("aggregate_name") == "median"}
failed = False
for run in runs:
    if run.get("run_type") == "aggregate":
        if run.get("aggregate_name") != "median":
            continue
    elif run.get("run_name") in medians and not run.get("error_occurred"):
        continue
    name = run.get("name", "?")
    if run.get("error_occurred"):
        print(f"{name}  error: {run.get('error_message', '')}  NOT met")
        failed = True
        continue
    if "ratio" not in run or "target" not in run:
        continue
    ratio, target = float(run["ratio"]), float(run["target"])
    met = ratio <= target
    failed = failed or not met
    # A benchmark may also report the ratio its bare reference reaches on this
    # machine ("floor"): a target below the floor cannot be met here.
    floor = f"  floor {float(run['floor']):.3f}" if "floor" in run else ""
    print(f"{name}  ratio {ratio:.3f}  target {target:.3f}{floor}  {'met' if met else 'NOT met'}")
sys.exit(1 if failed else 0)
PY
done

if [ "$found" -eq 0 ]; then
  echo "no benchmark programs in $bench_dir" >&2
  exit 2
fi
exit "$status"
