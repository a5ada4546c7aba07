#!/usr/bin/env bash
# Installs what the build needs, builds Pexlo with its tests and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
# A compiler cache, where the machine has one, makes a rebuild of the same sources cheap.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEXLO_WERROR=ON
cmake --build build --parallel "$jobs"

# Every fuzz target runs a few seconds on its seeds, so a crash found once stays found.
bash scripts/fuzz.sh "${PEXLO_FUZZ_SECONDS:-5}"

export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --parallel "$jobs" "$@"
