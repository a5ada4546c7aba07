#!/usr/bin/env bash
# Writes src/startup_order.txt: the functions of the program that run in the first
# seconds of Pexlo's start, in the order of their first call. The link places them
# together (see src/CMakeLists.txt). Run it again when the start-up changes much;
# a stale list is never an error, it only places fewer functions well.
#
# usage: tools/startup_order/generate.sh [build dir, default build-instr] [seconds, default 6]
# The build dir is configured like the normal build, with every function of the
# application's code instrumented; it is a separate directory, never the normal build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-instr}"
seconds="${2:-6}"
if [ -f /etc/profile.d/pexlo-ccache.sh ]; then source /etc/profile.d/pexlo-ccache.sh; fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPEXLO_INSTRUMENT_STARTUP=ON -DPEXLO_BUILD_TESTS=OFF -DPEXLO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-3}" --target App Pexlo pexlo-localnet startup_order_recorder
python3 "$root/tools/startup_order/record.py" "$build" "$root/src/startup_order.txt" "$seconds"
