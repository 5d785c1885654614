#!/usr/bin/env bash
# Keyboard layouts and quick taps on Mesa's CPU Vulkan device under Xvfb (800 x 600, UI scale 0.5),
# with validation on, a network radio connected (no radio popup) and the frame rate capped at 10:
#   1. French (AZERTY, setxkbmap fr): Ctrl+A and Ctrl+M, the keys that type "a" and "m", open Airfield
#      Selection and Model Selection; Ctrl+Alt+C opens nothing (a chord needs exactly its modifiers).
#   2. German (setxkbmap de): Ctrl+J opens Controller Settings, Ctrl with the slash key the About box.
#      In the Server Browser's pilot name, Ctrl+A (the layout's "a") selects the name, "xyzw" replaces
#      it, and two Backspace taps that both fall inside one frame leave "xy" in the settings file.
# Which windows opened is read from imgui.ini beside the settings file after the exit.
# With HALVEX_E2E_KEEP=<folder>, the screenshots are copied there.
# Usage: run_ui_keyboard.sh <halvex-air> <sound_radio_client>
set -u
program=$1
client=$2

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
e2e_under_xvfb 800x600x24 "$@"
command -v setxkbmap >/dev/null || fail "setxkbmap is missing (package x11-xkb-utils)"
e2e_workdir ui-keyboard
e2e_kill_background_at_exit
e2e_radio_port
e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\nsim_over_wifi 1\nfps_advice 0\nfps_cap 10\nmp_pilot_name Pilot\n'
setxkbmap fr || fail "setxkbmap fr failed"

# True when the window titled $1 has a place in imgui.ini.
opened() { grep -aqF "[Window][###$1]" "$settings_dir/imgui.ini" 2>/dev/null; }

# Throttle hold on for the whole run: the model stays on the ground.
start_program_and_radio "$program" "$client" "$HALVEXAIR_RADIO_PORT" 200 200
wait_for_output '^UI scale 0.50 (800x600)' 90 || fail "no user interface within 90 s"
wait_for_output '^FPS: [0-9]' 60 || fail "no frames after the user interface started"
focus_window
sleep 1

# French: the letters by the layout.
xdotool key ctrl+alt+c
xdotool key ctrl+a
sleep 1.5
e2e_screenshot french_ctrl_a
xdotool key ctrl+a
xdotool key ctrl+m
sleep 1.5
e2e_screenshot french_ctrl_m
xdotool key ctrl+m

# German.
setxkbmap de || fail "setxkbmap de failed"
sleep 1
xdotool key ctrl+j
sleep 1.5
e2e_screenshot german_ctrl_j
xdotool key ctrl+j
xdotool key ctrl+minus
sleep 1.5
e2e_screenshot german_about
xdotool key ctrl+minus

# The pilot name: a click into the field, the whole name replaced, two quick Backspace taps.
xdotool key ctrl+p
sleep 1.5
e2e_screenshot server_browser
e2e_click 243 116 0.4 0.3 0.5
xdotool key ctrl+a
xdotool type --delay 30 xyzw
wait_for_setting 'mp_pilot_name xyzw' 15 || fail "typing did not replace the pilot name"
xdotool key --delay 5 BackSpace BackSpace
wait_for_setting 'mp_pilot_name xy' 15 || fail "two quick Backspace taps did not both reach the field"
e2e_screenshot pilot_name

stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
no_validation_messages "keyboard layouts"
opened "Airfield Selection" || fail "Ctrl+A on the French layout did not open Airfield Selection"
opened "Model Selection" || fail "Ctrl+M on the French layout did not open Model Selection"
opened "Controller Settings" || fail "Ctrl+J on the German layout did not open Controller Settings"
opened "Halvex Air" || fail "Ctrl with the slash key on the German layout did not open the About box"
if opened "Camera Configuration"; then fail "Ctrl+Alt+C opened the camera window"; fi
echo "PASS: keyboard layouts and quick taps"
