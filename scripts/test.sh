#!/usr/bin/env bash
# Installs what the build needs, builds Pexlo with its tests and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEXLO_WERROR=ON
cmake --build build --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --parallel "$jobs" "$@"
