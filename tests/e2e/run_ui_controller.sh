#!/usr/bin/env bash
# The controller and headspeed windows on Mesa's CPU Vulkan device under Xvfb, with validation on,
# driven with xdotool at the layout of an 800 x 600 screen (UI scale 0.5), with a network radio on
# 127.0.0.1 whose switches the script moves:
#   1. Ctrl+J opens Controller Settings (screenshot): the throttle-hold row and the radio's
#      connection line.
#   2. "Set" on the Throttle Hold row opens Switch Detection; a switch flipped on the radio (LR) is
#      detected (screenshot), and "Apply" writes hold_switch 3.
#   3. "Set" and "Manual" on the Rescue row: the live switch (LR) is lit in the grid (screenshot);
#      RU reversed is chosen and "Apply" writes rescue_switch 14.
#   4. Model Tuning's "Headspeed..." opens the Headspeed window (screenshot).
#   5. Its "Set" opens the Headspeed Switch window, the radio's switch runs through its two end
#      positions (RL, RL reversed), and "Apply" writes headspeed_switch 4,12; the window then shows
#      the idle card with the IDLE 3 lamp lit, and a step of IDLE 1 writes the model's headspeeds.
# Usage: run_ui_controller.sh <halvex-air> <ui_radio_client> <mp_shot_tool>
# With HALVEX_E2E_KEEP=<folder>, the screenshots are copied there.
set -u
program=$1
radio=$2
shot_tool=$3
runtime=$(dirname "$program")

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
e2e_under_xvfb 800x600x24 "$@"
e2e_workdir ui-controller

e2e_kill_background_at_exit

e2e_fail_details() {
  e2e_show_outputs
  echo "--- radio"; tail -5 "$work/radio.txt"
  echo "--- settings"; cat "$settings_dir/halvex-air.cfg"
}

# A click at (x, y), held across frames.
click() { e2e_click "$1" "$2" 0.2 0.2 0.3; }

# The radio's switches: "channel value" lines, read by the radio client before every frame.
radio_channels() {
  printf '2 -16000\n' >"$work/radio.tmp"
  while [ $# -gt 0 ]; do
    printf '%s %s\n' "$1" "$2" >>"$work/radio.tmp"
    shift 2
  done
  mv "$work/radio.tmp" "$work/radio.ctl"
}

# True when the last screenshot shows Controller Settings grown to its full height: the
# throttle-hold row's orange accent bar and, below the rows, the connected network radio's green
# line (within 20: the white text of a radio not connected lies within 30 of its colour).
controller_shown() {
  e2e_shot_shows 20 80 255 87 282 244 202 79 && e2e_shot_shows 60 70 348 230 364 177 234 185 20
}

# Clicks (x, y) until the settings file has a line matching $3 (three tries, 8 s each).
click_until_setting() {
  local attempt
  for attempt in 1 2 3; do
    click "$1" "$2"
    wait_for_setting "$3" 8 && return 0
  done
  return 1
}

e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\nsim_over_wifi 1\nstick_mode 2\nhold_switch 0\nrescue_switch 7\nfps_cap 30\n'
e2e_radio_port
radio_channels

start_program_and_radio "$program" "$radio" "$HALVEXAIR_RADIO_PORT" "$work/radio.ctl" 110
wait_for_output '^FPS: [0-9]' 60 || fail "no frames within 60 s"
wait_for_output '^> Halvex Zemra over network: connected' 20 || fail "the radio did not connect"
focus_window
sleep 1

# 1. Controller Settings.
xdotool key ctrl+j
e2e_await_shot controller 10 controller_shown ||
  fail "Ctrl+J showed no Controller Settings with the radio's connection line"

# 2. Throttle hold: "Set", then LR on the radio (channel 9 at its low end) shows the Detected pill.
# A click lost to a slow frame is made again: "Set" starts the detection afresh.
for attempt in 1 2 3; do
  radio_channels
  click 318 267
  sleep 0.5
  radio_channels 9 -16000
  e2e_await_shot detect_found 8 e2e_shot_shows 300 270 330 530 355 110 210 140 && break
  [ $attempt = 3 ] && fail "no Detected pill after the switch moved"
done
click_until_setting 325 400 'hold_switch 3' || fail "Apply did not write hold_switch 3"

# 3. Rescue by hand: "Set", "Manual", then RU reversed from the grid (LR, on now, is lit in it).
for attempt in 1 2 3; do
  click 318 305
  sleep 0.8
  click 400 367
  e2e_await_shot manual 8 e2e_shot_shows 8 405 280 455 296 155 250 175 && break
  [ $attempt = 3 ] && fail "the live switch (LR) is not lit in the manual grid"
done
click 367 328
click_until_setting 325 402 'rescue_switch 14' || fail "Apply did not write rescue_switch 14"

# 4. The Headspeed window from Model Tuning's "Headspeed..." (the switch row's blue bar shows it).
xdotool key ctrl+j
xdotool key ctrl+t
sleep 1
for attempt in 1 2; do
  click 378 250
  e2e_await_shot headspeed 10 e2e_shot_shows 20 274 278 281 310 133 213 248 && break
  [ $attempt = 2 ] && fail "Headspeed... opened no Headspeed window"
done

# 5. The headspeed switch: "Set", then the radio's switch through its positions: RL, centre, RL
# reversed; the IDLE 3 slot is green while its position is on.
for attempt in 1 2 3; do
  radio_channels 9 -16000
  click 492 292
  sleep 0.5
  radio_channels 9 -16000 10 -16000
  sleep 0.6
  radio_channels 9 -16000
  sleep 0.6
  radio_channels 9 -16000 10 16000
  e2e_await_shot headspeed_switch 8 e2e_shot_shows 500 392 263 520 279 110 205 150 && break
  [ $attempt = 3 ] && fail "the switch positions were not detected"
done
click_until_setting 288 383 'headspeed_switch 4,12' || fail "Apply did not write headspeed_switch 4,12"
# The lit lamp's opaque core (80, 240, 110, which the sRGB swap chain stores as 152 248 175; about 20
# pixels): its glow rings are translucent over the window's backdrop, the blurred scene with or
# without the smoke of a running rotor, and stay below 220 in green over any backdrop, as does an
# unlit lamp.
e2e_await_shot headspeed_set 10 e2e_shot_shows 10 262 405 300 430 152 248 175 12 ||
  fail "no idle card with the IDLE 3 lamp glowing for the switch at IDLE 3 ($pixels pixels of a lit lamp)"
# One click on the step button of IDLE 1 (+10 rpm) stores the model's three headspeeds at once. The
# button repeats while held, so it is tapped; it is tapped again only while no headspeeds are written
# (a click this window lost, as the Apply clicks above may be), so the step is taken exactly once.
for attempt in 1 2 3; do
  e2e_tap_click 424 371 0.2 0.3
  wait_for_setting 'headspeed_vortex-nitro .*' 8 && break
done
wait_for_setting 'headspeed_vortex-nitro 1910,1900,1900' 2 || fail "the IDLE 1 step did not write the headspeeds"

stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
no_validation_messages ui_controller
echo "PASS: ui_controller"
