#!/usr/bin/env bash
# Installs every Debian package that Pexlo's build, its run and its tests need.
# Idempotent and non-interactive; safe to run again.
set -euo pipefail

packages=(
  # toolchain (clang's runtime libraries carry libFuzzer and the sanitizers)
  clang clang-format libclang-rt-14-dev cmake ninja-build pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # Qt 6
  qt6-base-dev qt6-qpa-plugins qt6-declarative-dev qt6-httpserver-dev qt6-svg-dev qt6-networkauth-dev
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models
  qml6-module-qtqml-workerscript qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qt5compat-graphicaleffects
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  qcoro-qt6-dev
  # service pages inside the window: Qt WebEngine with Qt WebChannel
  qt6-webengine-dev qt6-webchannel-dev qml6-module-qtwebengine qml6-module-qtwebchannel
  # QR codes: decoding (pictures, camera frames) and rendering; the camera
  qt6-multimedia-dev qml6-module-qtmultimedia libzxing-dev libqrencode-dev
  # notices: an HTML parser
  libgumbo-dev
  # crypto, storage, numbers
  libssl-dev libsecp256k1-dev libscrypt-dev libsqlite3-dev sqlite3 libboost-dev
  # QR codes of the receive sheet, and an independent reader for their tests
  libqrencode-dev libzxing-dev
  # desktop integration: D-Bus session for the link intake, desktop entry checks,
  # the scheme registration, the DEB package
  dbus-daemon libglib2.0-bin desktop-file-utils xdg-utils dpkg-dev
  # secure storage: QtKeychain, and a Secret Service for its tests
  qtkeychain-qt6-dev gnome-keyring
  # fonts and a virtual display for screenshots and manual runs
  fonts-noto-cjk fonts-material-design-icons-iconfont libfontconfig-dev xvfb xauth libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends --no-upgrade "${missing[@]}"
fi

# Node.js runs the Ethereum test node; the machine image ships it, Debian's package
# stands in where it is missing.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
