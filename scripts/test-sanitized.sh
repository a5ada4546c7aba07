#!/usr/bin/env bash
# Builds Pexlo and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan (a folder of its own) and runs the whole suite there; extra arguments
# go to ctest (e.g. -R send). The test environment the build sets holds the
# sanitizers' settings and the leak suppressions of tests/sanitizer/lsan.supp.
# Slow (a full build with the sanitizers); not part of scripts/test.sh.
#   PEXLO_JOBS  parallel build and test jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${PEXLO_JOBS:-$(nproc)}
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEXLO_WERROR=ON \
  -DPEXLO_SANITIZE=ON -DPEXLO_BUILD_BENCH=OFF
cmake --build build-asan --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
cd build-asan
ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@"
