#!/usr/bin/env bash
# The reminder in a real X session, as a user meets it: Xvfb, a session manager speaking XSMP
# (tests/session/xsmp_session.cc), an installation in a fresh HOME with reminders switched on.
# The reminder asks at start-up (answered No), the session asks to end (the send question is
# answered Yes: the end is refused and the main program starts with "/s"), and a second end
# passes without a question. Screenshots of both questions go to OUT (default
# build/screenshots). Needs xvfb, xdotool, x11-apps, netpbm and libsm-dev.
#
#   scripts/reminder_session.sh [BUILD-DIR] [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="$(realpath -m "${2:-$build/screenshots}")"
mkdir -p "$out"
cmake --build "$build" --target paxtrel PXL010 PXL_remind uninst010 xsmp_session >/dev/null

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export TMPDIR="$work"
mkdir -p "$HOME"
"$build/paxtrel" install >/dev/null
program="$XDG_DATA_HOME/paxtrel"
# The main program that the reminder starts is a stand-in that notes its arguments.
cat > "$work/main-program" <<SCRIPT
#!/bin/sh
echo "\$*" >> "$work/started"
SCRIPT
chmod +x "$work/main-program"
printf '[Software\\Morvane\\Reminders]\nPXLPath=%s\n' "$work/main-program" >> "$XDG_CONFIG_HOME/paxtrel/registry"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

mkfifo "$work/commands"
"$build/xsmp_session" "$work/address" < "$work/commands" > "$work/session.log" &
pids+=($!)
exec 3>"$work/commands"
for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
export SESSION_MANAGER="$(cat "$work/address")"

fail() { echo "reminder_session: $*" >&2; echo "--- session log:" >&2; cat "$work/session.log" >&2; exit 1; }
wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local tries=$(( $1 * 10 )); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
question_shown() { xdotool search --name '^Paxtrel$' >/dev/null 2>&1; }
question_gone() { ! question_shown; }
answer() {  # answer KEY: the question box takes the key
  local window
  window="$(xdotool search --name '^Paxtrel$' | head -1)"
  xdotool windowfocus --sync "$window" key "$1"
}
# Without a window manager, Xvfb shows a box that opens over another window of the program
# black until it moves (xwd -id shows its content all along); a move of one pixel shows it.
nudge_box() {  # the box is the newest window of that name
  local w X Y
  w="$(xdotool search --name '^Paxtrel$' | sort -n | tail -1)"
  eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^[XY]=')"
  xdotool windowmove --sync "$w" "$((X + 1))" "$Y"
}
shot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$out/$1.png"; }

# The autostart entry's command, as the session starts it at log-on.
exec_line="$(sed -n 's/^Exec=//p' "$XDG_CONFIG_HOME/autostart/Morvane_Reminders.desktop")"
[ "$exec_line" = "\"$program/PXL_remind\"" ] || fail "autostart entry runs $exec_line"
"$program/PXL_remind" &
pids+=($!)
reminder=$!

wait_for 10 question_shown || fail "no start-up question"
sleep 0.5
shot reminder_receive_question
answer Escape   # No
wait_for 5 question_gone || fail "the start-up question stayed"
sleep 0.5
[ ! -e "$work/started" ] || fail "No started the main program"

echo end >&3
wait_for 10 question_shown || fail "no question when the session asked to end"
sleep 0.5
shot reminder_send_question
answer Return   # Yes, the default button
wait_for 10 grep -q '^cancelled$' "$work/session.log" || fail "the end of the session was not refused"
wait_for 5 test -e "$work/started" || fail "the main program was not started"
[ "$(cat "$work/started")" = "/s" ] || fail "the main program got: $(cat "$work/started")"

echo end >&3
wait_for 10 grep -q '^ended$' "$work/session.log" || fail "the second end did not pass"
[ "$(grep -c '^interact-request$' "$work/session.log")" -le 2 ] || fail "the second end asked again"
[ "$(wc -l < "$work/started")" -eq 1 ] || fail "the main program was started again"
# The session manager's "die" ends it, as the end of a session does.
wait_for 10 bash -c "! kill -0 $reminder 2>/dev/null" || fail "the reminder outlived the session"

# The uninstaller (the desktop one) closes a running reminder through its window socket, and
# shows its title window, the confirmation and the result.
unset SESSION_MANAGER
"$program/PXL_remind" /n &
pids+=($!)
reminder=$!
wait_for 10 test -S "$TMPDIR/paxtrel-PXLremind-PXLremind-$(id -u)" || fail "the reminder has no window socket"
"$program/uninst010" &
pids+=($!)
uninstaller=$!
boxes() { [ "$(xdotool search --name '^Paxtrel$' 2>/dev/null | wc -l)" -ge 2 ]; }
wait_for 10 boxes || fail "no confirmation"
sleep 0.5
nudge_box
shot uninstaller_confirmation
kill -0 "$reminder" 2>/dev/null && fail "the reminder was not closed"
xdotool key Return   # OK
wait_for 10 bash -c "[ ! -e '$program/PXL010' ]" || fail "the program files stayed"
sleep 1
nudge_box
shot uninstaller_removed
xdotool key Return
wait_for 10 bash -c "! kill -0 $uninstaller 2>/dev/null" || fail "the uninstaller did not end"
[ ! -e "$XDG_CONFIG_HOME/autostart/Morvane_Reminders.desktop" ] || fail "the autostart entry stayed"
echo "--- session log:"
cat "$work/session.log"
echo "reminder_session: passed; screenshots in $out"
