#!/usr/bin/env bash
# Installs what the build needs, builds Pexlo with its tests and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Every tracked C++ file is formatted as .clang-format says (scripts/check-format.sh
# --fix reformats them).
bash scripts/check-format.sh

jobs=$(nproc)
# A compiler cache, where the machine has one, makes a rebuild of the same sources cheap.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEXLO_WERROR=ON
cmake --build build --parallel "$jobs"

# Every fuzz target replays its seeds and makes a fixed series of runs from them (the
# same every time, so the result does not depend on luck), so a crash found once
# stays found; scripts/fuzz.sh SECONDS fuzzes for real.
PEXLO_FUZZ_RUNS=${PEXLO_FUZZ_RUNS:-20000} bash scripts/fuzz.sh

export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --parallel "$jobs" "$@"
