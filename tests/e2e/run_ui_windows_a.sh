#!/usr/bin/env bash
# The model, airfield, tuning, camera, Graphics and Screen Sharing windows on Mesa's CPU Vulkan device
# under Xvfb (800 x 600, UI scale 0.5), with validation on, a network radio connected (no radio
# popup) and the frame-rate advice off. Each window is opened by its shortcut or the App menu and
# photographed with F10; the model and the airfield are changed by clicks in their windows and the
# reload must finish (the new model's textures read, snow on the ground, frames after each); Screen
# Sharing must show; Medium is chosen on the Graphics page, which announces a restart, and
# "Restart Now" starts the program again, which reads level 1. A tuning value, the camera speed and
# Adaptive Zoom are changed by clicks and reach the settings file.
# With HALVEX_E2E_KEEP=<folder>, the screenshots are copied there.
# Usage: run_ui_windows_a.sh <halvex-air> <sound_radio_client> <mp_shot_tool>
set -u
program=$1
client=$2
shot_tool=$3
runtime=$(dirname "$program")

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
e2e_under_xvfb 800x600x24 "$@"
e2e_workdir ui-windows-a
e2e_kill_background_at_exit
e2e_radio_port
e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\nsim_over_wifi 1\ngraphics 2\nfps_advice 0\n'

# A click at (x, y), held over a few frames so that no frame misses the press.
click() { e2e_click "$1" "$2" 0.4 0.2 0.5; }
# A click on a step button (which repeats while held): exactly one step.
step() { e2e_tap_click "$1" "$2" 0.4 0.5; }
# Waits for two more frame-rate lines: frames are drawn again.
frames_go_on() {
  local now
  now=$(grep -ac '^FPS: ' "$work/out.txt")
  wait_for_output_count '^FPS: ' $((now + 2)) 30
}

# Throttle hold on for the whole run: the model stays on the ground.
start_program_and_radio "$program" "$client" "$HALVEXAIR_RADIO_PORT" 200 200
wait_for_output '^UI scale 0.50 (800x600)' 90 || fail "no user interface within 90 s"
wait_for_output '^FPS: [0-9]' 60 || fail "no frames after the user interface started"
focus_window
xdotool mousemove 400 500
# The cursor hides (and the mouse goes relative) after 5 s without motion: a pixel's nudge every
# second keeps it shown, as a pilot's hand on the mouse would.
(while :; do xdotool mousemove_relative 1 0; sleep 1; xdotool mousemove_relative -- -1 0; sleep 1; done) &
wiggle_pid=$!
bg_pids+=("$wiggle_pid")
sleep 1

# Model Selection: the third row is the current model; choose the first and select it.
xdotool key ctrl+m
sleep 1
e2e_screenshot model_selection
click 120 116
click 333 242
wait_for_output '^line: model - raw-700' 20 || fail "Select in Model Selection did not save the model"
# The new model's own textures are read only when the reload builds it (the start built vortex-nitro).
wait_for_output '^D): canopy_paint - canopy_raw700\.png ' 60 ||
  fail "the model reload did not build the new model"
frames_go_on || fail "no frames after the model change"
e2e_screenshot model_changed

# Airfield Selection: choose "Snowy Plains" (second row).
xdotool key ctrl+a
sleep 1
e2e_screenshot airfield_selection
click 120 133
click 417 274
wait_for_output '^line: airfield - snow' 20 || fail "Select in Airfield Selection did not save the airfield"
frames_go_on || fail "no frames after the airfield change"
# Snow on the ground left of the model (the base airfield's grass there is green).
e2e_await_shot airfield_changed 20 e2e_shot_shows 6000 180 400 300 500 195 203 216 ||
  fail "the ground shows no snow after the airfield change"

# Model Tuning and Camera, each opened and closed by its shortcut.
xdotool key ctrl+t
sleep 1
e2e_screenshot model_tuning
step 181 130  # Cyclic Rate +50
wait_for_setting 'cyclic_rate 350.000000' || fail "Cyclic Rate + did not save 350"
xdotool key ctrl+t
xdotool key ctrl+c
sleep 1
e2e_screenshot camera
step 263 99    # Speed +50
click 80 124   # Adaptive Zoom off
wait_for_setting 'cam_speed 350.000000' || fail "camera Speed + did not save 350"
wait_for_setting 'cam_adaptive 0' || fail "Adaptive Zoom did not save 0"
xdotool key ctrl+c

# Screen Sharing from the App menu.
click 428 12
click 470 99
# The window's chosen format (the blue radio button of "Lowest latency").
e2e_await_shot screen_sharing 10 e2e_shot_shows 60 115 140 140 158 56 190 255 ||
  fail "the App menu opened no Screen Sharing window"
click 428 12
click 470 99

# Graphics from the App menu: Medium announces a restart; "Restart Now" restarts the program.
click 428 12
sleep 0.5
click 470 39
sleep 0.5
e2e_screenshot graphics
# User starts from the values of High, the level in force.
click 334 99
sleep 0.5
e2e_screenshot graphics_user
wait_for_setting 'graphics_user 64,2048,0,0,8192,0,0,0,4096,1,1,3000,0' ||
  fail "User did not save the High values as graphics_user"
click 203 99
sleep 0.5
e2e_screenshot graphics_restart
wait_for_setting 'graphics 1' || fail "Medium was not saved"
click 337 171
# The same process starts again (exec) and reads level 1 at start-up.
wait_for_output_count '^UI scale 0.50 (800x600)' 2 90 || fail "Restart Now did not start the program again"
wait_for_output '^line: graphics - 1$' 30 || fail "the restarted program did not read level 1"
wait_for_output_count '^FPS: [0-9]' "$(($(grep -ac '^FPS: ' "$work/out.txt") + 1))" 60 || fail "no frames after the restart"
kill "$wiggle_pid" 2>/dev/null
wiggle_pid=

stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
no_validation_messages "model, airfield, tuning, camera, graphics and screen-sharing windows"
# The window places are kept beside the settings file, not in the program's (maybe read-only) folder.
[ -s "$settings_dir/imgui.ini" ] || fail "no imgui.ini beside the settings file"
grep -aqF '[Window][###Model Selection]' "$settings_dir/imgui.ini" ||
  fail "imgui.ini beside the settings file does not hold the Model Selection window"
echo "PASS: model, airfield, tuning, camera, graphics and screen-sharing windows"
