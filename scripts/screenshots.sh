#!/usr/bin/env bash
# Pictures of every window of the desktop program, for a person to look at: builds the desktop's
# tests and runs their screenshot scene on a virtual X display (Xvfb). The PNGs go to the folder
# given (default: screenshots/): the idle screen with a hover label, a list under review with
# its popup menu, the status line with a counter, a file-error box, the four-button question
# and the help window.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-screenshots}")"
mkdir -p "$out"
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tests --target qt_test -j "${PAXTREL_JOBS:-$(nproc)}"
PAXTREL_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  build-tests/qt_test --gtest_filter='Screenshots.*'
ls -1 "$out"
