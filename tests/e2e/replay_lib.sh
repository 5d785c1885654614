# Steps shared by the replay scripts, sourced after e2e_lib.sh once the work folder is made, with
# $program and $tool (the recording tool) set, and $shot_tool (the screenshot measures) for the player
# bar: the Flight Recordings window's places on a 640 x 480 screen, the recordings folder, starting the
# program on the pilot's own airfield and model, the player bar in a picture of the screen, the check
# that a replay left the pilot's choice in the settings file, the program's window, and waiting for
# its end.

# The Flight Recordings window at its first-use place (60, 60) at UI scale 0.5: the first row of the
# list and the play button under it.
row_x=120
row_y=213
play_x=97
play_y=302
folder="$HOME/Documents/Halvex Air/Recordings"
mkdir -p "$folder"

e2e_fail_details() {
  e2e_show_outputs
  echo "--- radio"; cat "$work/radio.txt" 2>/dev/null
  echo "--- settings"; cat "$settings_dir/halvex-air.cfg" 2>/dev/null
}

# Starts the program on base with vortex-nitro and a fresh imgui.ini, with a network radio connected
# (it holds the collective down, and its popup stays away from the window); $1 names the run.
start_on_own_choice() {
  rm -f "$settings_dir/imgui.ini"
  e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\nsim_over_wifi 1\nstick_mode 2\nhold_switch 0\nfps_advice 0\n'
  # The last run's radio ends before its output is emptied for the next.
  if [ -n "${client_pid:-}" ]; then
    kill "$client_pid" 2>/dev/null
    wait "$client_pid" 2>/dev/null
  fi
  e2e_radio_port
  # The radio paces its phases by the newest recording in the folder it watches; a replay run records
  # nothing, so it watches an empty one, never a recording the run reads or replaces (a FIFO would
  # block it, and the program would drop the silent radio).
  mkdir -p "$work/radio-folder"
  start_program_and_radio "$program" "$tool" radio "$HALVEXAIR_RADIO_PORT" "$work/radio-folder" 90
  wait_for_output '^> Halvex Zemra over network: connected' 30 || fail "$1: the radio did not connect"
  wait_for_output '^FPS: [0-9]' 60 || fail "$1: no frames within 60 s"
  focus_window
}

# Opens the Flight Recordings window (Ctrl+L) and selects the first recording.
select_first_recording() {
  xdotool key ctrl+l
  sleep 2
  e2e_click $row_x $row_y 0.4 0.25 0.4
}

# Presses the play button under the list.
press_play() { e2e_click $play_x $play_y 0.4 0.25 0.4; }

# Pixels of the player bar's panel in the picture $1, into $bar_panel. The bar spans the bottom of
# the screen; its panel, the windows' background (0.071, 0.078, 0.098) at opacity 0.82, fills the strip
# under its controls (3850 pixels) over grass, trees or the sky that a replayed climb brings behind it,
# in greys that none of those come near (none without the bar).
measure_bar_panel() { e2e_count_over bar_panel "$1" 175 460 560 470 0.071 0.078 0.098 0.82; }

# True when the picture $1 shows the player bar of a replay that plays: its panel, and the play/pause
# button in the accent colour at its left, which the bar shows only once the replay plays (not while
# the recording is checked or the scene loads); the button lets 3 % of the scene through, too little to
# move it out of the measured range whatever lies behind. Sets $seen to the figures, for a failure to
# show.
player_controls_show() {
  measure_bar_panel "$1"
  e2e_count_colour bar_button "$1" 118 380 152 414 62 180 239 24
  seen="player bar: $bar_panel panel pixels (3000 wanted), $bar_button accent pixels in the play button (300 wanted)"
  [ "$bar_panel" -ge 3000 ] && [ "$bar_button" -ge 300 ]
}

# The settings file names the pilot's own airfield and model; $1 names the run.
own_choice_kept() {
  grep -aqx 'airfield base' "$settings_dir/halvex-air.cfg" || fail "$1: the replay's airfield is in the settings"
  grep -aqx 'model vortex-nitro' "$settings_dir/halvex-air.cfg" || fail "$1: the replay's model is in the settings"
}

# The program's window; $1 names the run.
program_window() {
  window=$(xdotool search --name 'Halvex Air' | head -1)
  [ -n "$window" ] || fail "$1: no window"
}

# Waits up to $2 seconds for the program's exit and fails unless its exit code is $3; $1 names the run.
# An abort (std::terminate) or a crash shows as 134 or 139.
exits_within() {
  wait_for_exit "$2" || fail "$1: the program did not end within $2 s"
  [ "$code" = "$3" ] || fail "$1: exit code $code, not $3"
  if grep -aq 'terminate called' "$work/err.txt"; then fail "$1: std::terminate"; fi
  no_validation_messages "$1"
}
