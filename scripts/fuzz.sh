#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz/ and runs each
# on its seed corpus:
#   scripts/fuzz.sh [seconds per target, default 60] [target name ...]
# A crash, a leak or an exception a reader does not document fails the run; the
# input that caused it is kept in build-fuzz/artifacts/. Seeds under fuzz/corpus/
# are read only; what a run finds grows a working corpus in build-fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true

jobs=$(nproc)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEXLO_FUZZ=ON \
  -DPEXLO_BUILD_TESTS=OFF -DPEXLO_BUILD_BENCH=OFF -DPEXLO_WERROR=ON >/dev/null
cmake --build build-fuzz --parallel "$jobs" --target fuzz_all

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do
    name=$(basename "$f" _fuzz.cpp)
    targets+=("$name")
  done
fi

mkdir -p build-fuzz/artifacts
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
passed=0
failed=0
for name in "${targets[@]}"; do
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  if "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=0 -artifact_prefix="build-fuzz/artifacts/${name}-" \
      "$work" "${seeds[@]}" >"build-fuzz/fuzz_$name.log" 2>&1; then
    echo "fuzz $name: ok ($(grep -c '^#' "build-fuzz/fuzz_$name.log" || true) progress lines)"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED, see build-fuzz/fuzz_$name.log and build-fuzz/artifacts/"
    tail -n 40 "build-fuzz/fuzz_$name.log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
