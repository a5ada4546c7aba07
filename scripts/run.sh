#!/usr/bin/env bash
# Installs what the build needs, builds Pexlo and starts it.
#
#   scripts/run.sh [--network local|main|test] [arguments for Pexlo]
#
# local (the default): starts pexlo-localnet, a local network of stand-in services
# on 127.0.0.1, and Pexlo on it with a private, fresh profile folder; the services
# and the profile go away when Pexlo exits, but exported and backed-up keystore
# files stay in build/localnet-exports/. While that Pexlo runs, a second
# `scripts/run.sh <link>` hands the link to it (its profile, display and bus) and
# ends. main or test: Pexlo on the real services of that network with the user's
# own profile. Other arguments go to Pexlo (for example a ruvelant:// link).
set -euo pipefail
cd "$(dirname "$0")/.."

network=local
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --network) network="${2:-}"; shift 2 || shift ;;
    --network=*) network="${1#--network=}"; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
case "$network" in
  local|main|test) ;;
  *) echo "run.sh: --network takes local, main or test" >&2; exit 2 ;;
esac

# The wallet an earlier run.sh started on the local network, while it runs.
running="$PWD/build/localnet-running.env"
if [ "$network" = local ] && [ -f "$running" ]; then
  run_sh_pid="" pexlo_profile="" pexlo_display="" pexlo_bus=""
  # shellcheck source=/dev/null
  . "$running"
  if [ -n "$run_sh_pid" ] && kill -0 "$run_sh_pid" 2>/dev/null && [ -x build/src/Pexlo ]; then
    # A second start in that wallet's profile finds it running and hands over its
    # link (the single-instance guard), then ends; it needs no window of its own.
    echo "run.sh: handing over to the Pexlo that run.sh started (profile $pexlo_profile)"
    display=(env -u DISPLAY QT_QPA_PLATFORM=offscreen)
    if [ -n "$pexlo_display" ]; then display=(env DISPLAY="$pexlo_display"); fi
    exec "${display[@]}" DBUS_SESSION_BUS_ADDRESS="$pexlo_bus" \
      PEXLO_LOCALNET_ASSET="$pexlo_profile/localnet_info.json" XDG_CONFIG_HOME="$pexlo_profile/config" \
      XDG_DATA_HOME="$pexlo_profile/data" XDG_CACHE_HOME="$pexlo_profile/cache" build/src/Pexlo "${args[@]}"
  fi
  rm -f "$running"
fi

bash scripts/install-deps.sh

# The program and what `cmake --install build` takes beside it (the icons).
targets=(Pexlo pexlo_icons)
if [ "$network" = local ]; then targets+=(pexlo-localnet); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target "${targets[@]}"

# Sets key=value in the [General] section of a Qt preferences file.
set_preference() {
  local file="$1" key="$2" value="$3"
  mkdir -p "$(dirname "$file")"
  if [ ! -f "$file" ] || ! grep -q '^\[General\]' "$file"; then
    printf '[General]\n%s=%s\n' "$key" "$value" | cat - "$file" 2>/dev/null > "$file.new" || true
    mv "$file.new" "$file"
  elif grep -q "^$key=" "$file"; then
    sed -i "s|^$key=.*|$key=$value|" "$file"
  else
    sed -i "/^\[General\]/a $key=$value" "$file"
  fi
}

run_pexlo() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    # No display: run under a virtual one.
    xvfb-run -a build/src/Pexlo "$@"
  else
    build/src/Pexlo "$@"
  fi
}

if [ "$network" != local ]; then
  text=Network.MAIN_NET
  if [ "$network" = test ]; then text=Network.TEST_NET; fi
  set_preference "${XDG_CONFIG_HOME:-$HOME/.config}/Pexlo/Pexlo.conf" network "$text"
  run_pexlo "${args[@]}"
  exit $?
fi

# The local network, and a profile of its own: its keys live as long as its chains.
# Exported and backed-up keystore files outlive it, in a folder of the build tree.
profile=$(mktemp -d "${TMPDIR:-/tmp}/pexlo-localnet-XXXXXX")
log="$PWD/build/localnet.log"
exports="$PWD/build/localnet-exports"
localnet_pid=""
stop_localnet() {
  if [ -n "$localnet_pid" ]; then
    kill "$localnet_pid" 2>/dev/null || true
    wait "$localnet_pid" 2>/dev/null || true
  fi
  rm -f "$running"
  rm -rf "$profile"
  if [ -n "$(ls -A "$exports/Pexlo Exports" 2>/dev/null)" ]; then
    echo "Exported and backed-up keystore files are kept in $exports/Pexlo Exports (the rest of the profile is gone)."
  fi
}
trap stop_localnet EXIT
trap 'exit 130' INT TERM

build/tools/localnet/pexlo-localnet --asset "$profile/localnet_info.json" >"$log" 2>&1 &
localnet_pid=$!
for _ in $(seq 1 240); do
  if grep -q '^pexlo-localnet: ready' "$log"; then break; fi
  if ! kill -0 "$localnet_pid" 2>/dev/null; then
    echo "run.sh: pexlo-localnet did not start:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  sleep 0.5
done
if ! grep -q '^pexlo-localnet: ready' "$log"; then
  echo "run.sh: pexlo-localnet did not get ready in 2 minutes (see $log)" >&2
  exit 1
fi

mkdir -p "$profile/config" "$profile/data" "$profile/cache" "$exports"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$exports" >"$profile/config/user-dirs.dirs"
set_preference "$profile/config/Pexlo/Pexlo.conf" network Network.LOCAL_NET

# For a second run.sh while this one runs (see above).
display_of_run=""
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  display_of_run="${DISPLAY:-}"
fi
{
  printf 'run_sh_pid=%q\n' "$$"
  printf 'pexlo_profile=%q\n' "$profile"
  printf 'pexlo_display=%q\n' "$display_of_run"
  printf 'pexlo_bus=%q\n' "${DBUS_SESSION_BUS_ADDRESS:-}"
} >"$running"

echo "Pexlo runs on a local network (services listed in $log); the services and this profile"
echo "stop when Pexlo exits. Exports and backups go to $exports/Pexlo Exports and stay there."
status=0
PEXLO_LOCALNET_ASSET="$profile/localnet_info.json" XDG_CONFIG_HOME="$profile/config" \
  XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" run_pexlo "${args[@]}" || status=$?
exit "$status"
