#!/usr/bin/env bash
# Sets Paxtrel up on this machine and starts it: installs the Debian packages the build needs
# when they are missing, builds, installs for the current user (program folder
# ${XDG_DATA_HOME:-~/.local/share}/paxtrel), then starts the desktop program PXL010 when a display
# is there; without one it says so and shows the terminal edition's settings instead.
# Arguments are passed to PXL010 ("/s" Send Files, "/r" Receive Files).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libglib2.0-dev fonts-dejavu-core)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAXTREL_TESTS=OFF -DPAXTREL_BENCH=OFF
cmake --build build
build/paxtrel install
folder="${XDG_DATA_HOME:-$HOME/.local/share}/paxtrel"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$folder/PXL010" "$@"
fi
echo "There is no display here (DISPLAY and WAYLAND_DISPLAY are not set), so the desktop program"
echo "cannot start. This computer's settings, as the terminal edition shows them:"
exec "$folder/paxtrel" settings
