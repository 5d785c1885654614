#!/usr/bin/env bash
# Flight recording and replay on Mesa's CPU Vulkan device under Xvfb, with validation on: a radio on
# the network link spools the rotor up, lifts the model off and holds it about in a hover while Ctrl+R
# (xdotool) records; Ctrl+R stops; the file shows the climb in its positions (read by the replay
# player); Ctrl+L lists the recording in the Flight Recordings window, a click selects it and the play
# button replays it (the player bar appears); F10 during the replay shows the screenshot note.
# The X screen is read from Xvfb's frame buffer file; with HALVEX_E2E_KEEP=<folder> the pictures of the
# pill, the window, the player bar and the note are copied there.
# Usage: run_recording.sh <halvex-air> <recording_tool> <render_tool>
set -u
program=$1
tool=$2
render_tool=$3
runtime=$(dirname "$program")

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40

# Its own X server with a frame buffer file to read the screen from. A small screen keeps the CPU
# device fast enough that the simulation runs in real time.
if [ "${HALVEX_E2E_INNER:-}" != 1 ]; then
  fbdir=$(mktemp -d /tmp/halvex-fb-XXXXXX)
  HALVEX_E2E_INNER=1 HALVEX_FBDIR=$fbdir xvfb-run -a -s "-screen 0 640x480x24 -fbdir $fbdir" bash "$0" "$@"
  status=$?
  rm -rf "$fbdir"
  exit $status
fi

e2e_workdir recording
e2e_kill_background_at_exit

e2e_fail_details() {
  e2e_show_outputs
  echo "--- radio"; cat "$work/radio.txt" 2>/dev/null
}

e2e_radio_port
# The low-frame-rate advice stays away: the CPU device is slow, and the advice would cover the note.
e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\nsim_over_wifi 1\nstick_mode 2\nhold_switch 0\nmp_pilot_name E2E Pilot\nfps_advice 0\n'

# The X screen as $work/$1.png (and a kept copy).
capture() {
  "$render_tool" xwd-to-png "$HALVEX_FBDIR/Xvfb_screen0" "$work/$1.png" >/dev/null || fail "cannot read the screen ($1)"
  [ -n "${HALVEX_E2E_KEEP:-}" ] && cp "$work/$1.png" "$HALVEX_E2E_KEEP/$1.png"
  return 0
}

# Captures the screen as $1 until the mean difference from the picture $2 in the box $3..$6 is at
# least $7, for up to 10 s; false when it never is, with the last difference shown.
await_change() {
  local deadline=$((SECONDS + 10))
  while :; do
    sleep 0.5
    capture "$1"
    "$tool" region-diff "$work/$2.png" "$work/$1.png" "$3" "$4" "$5" "$6" "$7" >"$work/$1.txt" && return 0
    [ $SECONDS -lt $deadline ] || break
  done
  cat "$work/$1.txt"
  return 1
}

# A click at (x, y), held across frames.
click() { e2e_click "$1" "$2" 0.4 0.25 0.4; }

# The Flight Recordings window at its first-use place (the library's default, 60, 60) on a 640 x 480
# screen (UI scale 0.5): the first row of the list and the play button under it.
row_x=120
row_y=213
play_x=97
play_y=302
folder="$HOME/Documents/Halvex Air/Recordings"
# The radio flies by what the running recording shows, so the flight keeps its shape at any frame rate.
start_program_and_radio "$program" "$tool" radio "$HALVEXAIR_RADIO_PORT" "$folder" 150
wait_for_output '^> Halvex Zemra over network: connected' 30 || fail "the radio did not connect"
wait_for_output '^FPS: [0-9]' 60 || fail "no frames within 60 s"
focus_window

# 1. Ctrl+R before the rotor spools up; the spool-up, the climb and the hover are recorded; the pill
# shows meanwhile.
xdotool key ctrl+r
wait_for_output '^> Recording to ' 10 || fail "Ctrl+R started no recording"
recording=$(grep -a '^> Recording to ' "$work/out.txt" | tail -1 | sed 's/^> Recording to //')
wait_for_radio '^climb at' 60 || fail "the rotor did not spool up"
capture pill
wait_for_radio '^hover at' 60 || fail "the model did not climb"
sleep 3
xdotool key ctrl+r
wait_for_output '^> Recording stopped: ' 10 || fail "Ctrl+R did not stop the recording"
[ -f "$recording" ] || fail "no file $recording"
case "$recording" in
"$HOME/Documents/Halvex Air/Recordings/"*_vortex-nitro_base.harec) ;;
*) fail "recording in an unexpected place: $recording" ;;
esac

# 2. The file shows the climb: at least 1 m (4 world units) above the first position.
"$tool" climb "$recording" 4 >"$work/climb.txt" 2>&1 || { cat "$work/climb.txt"; fail "the recording shows no climb"; }
cat "$work/climb.txt"

# 3. Ctrl+L lists it; a click selects the row, the play button replays it.
xdotool key ctrl+l
sleep 2
capture window
click $row_x $row_y
click $play_x $play_y
xdotool mousemove 320 200
wait_for_output '^> Recording opened' 20 || fail "the play button opened no recording"
await_change replay window 170 400 470 470 20 || fail "no player bar at the bottom after the play button"
# While a replay is loaded no recording starts. The refusal says nothing; the user interface takes
# every shortcut pressed since its last frame in its next one, and the screenshot asked for by the F10
# behind Ctrl+R comes two frames later, so once it is written Ctrl+R has been taken.
xdotool key ctrl+r

# 4. F10 during the replay: the screenshot is written and the note reports it.
xdotool key F10
wait_for_output '^Screenshot: ' 20 || fail "F10 wrote no screenshot"
[ "$(grep -ac '^> Recording to ' "$work/out.txt")" = 1 ] || fail "a recording started during the replay"
# The note shows from the next frame for 4 s; a slow frame rate delays it.
await_change note replay 170 30 470 90 15 || fail "no screenshot note at the top"

stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
no_validation_messages
echo "PASS: recording"
