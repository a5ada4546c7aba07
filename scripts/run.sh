#!/usr/bin/env bash
# Installs what the build needs, builds Pexlo and starts it. Arguments go to Pexlo
# (for example a ruvelant:// link).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target Pexlo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  # No display: run under a virtual one.
  exec xvfb-run -a build/src/Pexlo "$@"
fi
exec build/src/Pexlo "$@"
