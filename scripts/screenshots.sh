#!/usr/bin/env bash
# Pictures of every window of the desktop program as a user sees them, for a person to look at:
# builds the desktop's tests and runs their screenshot scenes on a virtual X display (Xvfb) under
# a small window manager (openbox), so that frames and title bars show. The PNGs go to the folder
# given (default: screenshots/): the idle screen with a hover label; a real Send from its picture
# with the scan's counter, the copying's counter and Cancel; the list under review with its popup
# menu, the cursor row and its menu from the keyboard; the disk prompt, a file-error box, the
# finished line with its report; every question box; the tip, the About box, the help window
# alone and beside an open dialog; the wizard's steps; the uninstaller; and every dialog at the
# default and a large font. PAXTREL_SCREEN sets the screen size (default 1280x800).
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-screenshots}")"
mkdir -p "$out"
command -v openbox >/dev/null || { echo "openbox is missing: apt-get install openbox" >&2; exit 1; }
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tests --target qt_test -j "${PAXTREL_JOBS:-$(nproc)}"
PAXTREL_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${PAXTREL_SCREEN:-1280x800}x24" \
  bash -c 'openbox & wm=$!; sleep 1
           build-tests/qt_test --gtest_filter="*Screenshots.*"; status=$?
           kill $wm; exit $status'
ls -1 "$out"
