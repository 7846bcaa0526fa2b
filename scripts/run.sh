#!/usr/bin/env bash
# Sets Paxtrel up on this machine and starts it: installs the Debian packages the build needs
# when they are missing, builds, installs for the current user (program folder
# ${XDG_DATA_HOME:-~/.local/share}/paxtrel), then starts the desktop program PXL010 when a display
# is there; without one it says so and shows the terminal edition's settings instead.
# Arguments are passed to PXL010 ("/s" Send Files, "/r" Receive Files).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=scripts/dependencies.sh
source scripts/dependencies.sh
install_missing "${build_packages[@]}"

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
