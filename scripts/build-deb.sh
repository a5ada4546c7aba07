#!/usr/bin/env bash
# Builds the DEB package from a configured and built tree:
#   scripts/build-deb.sh [build folder, default build] [output folder, default the build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=$(realpath "${2:-$build}")
cmake --build "$build" --target Pexlo App pexlo_icons
cd "$build"
cpack -G DEB -B "$out/cpack" >/dev/null
mv "$out"/cpack/pexlo_*.deb "$out"/
rm -rf "$out/cpack"
ls "$out"/pexlo_*.deb
