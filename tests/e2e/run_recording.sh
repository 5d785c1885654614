#!/usr/bin/env bash
# Flight recording and replay on Mesa's CPU Vulkan device under Xvfb, with validation on: a radio on
# the network link spools the rotor up, lifts the model off and holds it about in a hover while Ctrl+R
# (xdotool) records; Ctrl+R stops; the file shows the climb in its positions (read by the replay
# player); the recording pill shows meanwhile; Ctrl+L lists the recording in the Flight Recordings
# window, a click selects it and the play button replays it (the player bar with its controls appears);
# F10 during the replay shows the screenshot note.
# The X screen is read from Xvfb's frame buffer file; with HALVEX_E2E_KEEP=<folder> the pictures of the
# pill, the window, the player bar and the note are copied there.
# Usage: run_recording.sh <halvex-air> <recording_tool> <render_tool> <mp_shot_tool>
set -u
program=$1
tool=$2
render_tool=$3
shot_tool=$4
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

. "$(dirname "$0")/replay_lib.sh"
e2e_radio_port
# The low-frame-rate advice stays away: the CPU device is slow, and the advice would cover the note.
e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\nsim_over_wifi 1\nstick_mode 2\nhold_switch 0\nmp_pilot_name E2E Pilot\nfps_advice 0\n'

# The X screen as $work/$1.png (and a kept copy).
capture() {
  "$render_tool" xwd-to-png "$HALVEX_FBDIR/Xvfb_screen0" "$work/$1.png" >/dev/null || fail "cannot read the screen ($1)"
  [ -n "${HALVEX_E2E_KEEP:-}" ] && cp "$work/$1.png" "$HALVEX_E2E_KEEP/$1.png"
  return 0
}

# Captures the screen as $1 until the command line after $2 succeeds (it reads that picture,
# $work/$1.png, and sets $seen to what it measured), for up to $2 seconds; false when it never does,
# with the last figures shown.
await_screen() {
  local name=$1 deadline=$((SECONDS + $2))
  shift 2
  while :; do
    capture "$name"
    "$@" && return 0
    [ $SECONDS -lt $deadline ] || break
    sleep 0.5
  done
  echo "$seen"
  return 1
}

# True when the picture $1 shows the recording pill at the top right: its red fill (200, 30, 28) at
# opacity 225/255, which over whatever the camera's climb puts behind it (grass, sky, the sun) stays a
# red that the scene there never comes near (about 2200 pixels; none without the pill).
pill_shows() {
  e2e_count_over pill_red "$1" 500 24 640 60 0.784 0.118 0.110 0.882
  seen="recording pill: $pill_red pixels of its red (1000 wanted)"
  [ "$pill_red" -ge 1000 ]
}

# True when the picture $1 shows the screenshot note at the top centre: its panel, (0.055, 0.07, 0.11) at
# opacity 0.9 over grass, trees or sky (about 9000 pixels; the scene there has none of those colours), and
# its first line in the opaque pale green of a saved screenshot (the exhaust's smoke can come near that
# green, never the panel).
note_shows() {
  e2e_count_over note_panel "$1" 190 28 450 75 0.055 0.07 0.11 0.9
  e2e_count_colour note_text "$1" 190 28 450 75 200 238 211 24
  seen="screenshot note: $note_panel panel pixels (5000 wanted), $note_text pixels of its green text (150 wanted)"
  [ "$note_panel" -ge 5000 ] && [ "$note_text" -ge 150 ]
}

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
await_screen pill 10 pill_shows "$work/pill.png" || fail "no recording pill at the top right while recording"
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
select_first_recording
capture window
press_play
xdotool mousemove 320 200
wait_for_output '^> Recording opened' 20 || fail "the play button opened no recording"
await_screen replay 15 player_controls_show "$work/replay.png" ||
  fail "no player bar with its controls at the bottom after the play button"
# While a replay is loaded no recording starts. The refusal says nothing; the user interface takes
# every shortcut pressed since its last frame in its next one, and the screenshot asked for by the F10
# behind Ctrl+R comes two frames later, so once it is written Ctrl+R has been taken.
xdotool key ctrl+r

# 4. F10 during the replay: the screenshot is written and the note reports it.
xdotool key F10
wait_for_output '^Screenshot: ' 20 || fail "F10 wrote no screenshot"
[ "$(grep -ac '^> Recording to ' "$work/out.txt")" = 1 ] || fail "a recording started during the replay"
# The note shows from the next frame for 4 s; a slow frame rate delays it.
await_screen note 10 note_shows "$work/note.png" || fail "no screenshot note at the top"

stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
no_validation_messages
echo "PASS: recording"
