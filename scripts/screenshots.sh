#!/usr/bin/env bash
# Pictures of every window of the desktop program, for a person to look at: builds the desktop's
# tests and runs their screenshot scenes on a virtual X display (Xvfb). The PNGs go to the folder
# given (default: screenshots/): the idle screen with a hover label; a real Send from its picture
# with the scan's counter on the status line, the list under review with its popup menu, the
# disk prompt, a file-error box for a file that went away, the finished line; the four-button
# question, the help window, and every dialog at the default and a large font.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-screenshots}")"
mkdir -p "$out"
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tests --target qt_test -j "${PAXTREL_JOBS:-$(nproc)}"
PAXTREL_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  build-tests/qt_test --gtest_filter='*Screenshots.*'
ls -1 "$out"
