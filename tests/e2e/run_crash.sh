#!/usr/bin/env bash
# A crash flown on Mesa's CPU Vulkan device under Xvfb, with validation on: a radio on the network
# link spools the rotor of the smoking Vortex Nitro up on the ground of the photo airfield "base"
# (dust 1), climbs on full collective and rolls over into the ground on full negative collective. The
# console reports the wreck; F10 (xdotool) takes a screenshot at the lift-off (rotor-wash dust, exhaust
# smoke and its heat shimmer) and one of the wreck before the helicopter is reset; both are PNG files
# of the screen's size. With HALVEX_E2E_KEEP=<folder> the two pictures are copied there.
# Usage: run_crash.sh <halvex-air> <crash_radio_client>
set -u
program=$1
client=$2

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
E2E_POLL=0.1
e2e_fail_details() {
  e2e_show_outputs
  echo "--- radio"; cat "$work/radio.txt" 2>/dev/null
}

# A small screen keeps the CPU device fast enough that the simulation runs in real time.
e2e_under_xvfb 640x480x24 "$@"
e2e_workdir crash kill

e2e_radio_port
e2e_settings 'airfield base\nmodel vortex-nitro\nsmoke_enabled 1\nlanguage en\nsim_over_wifi 1\nstick_mode 2\nhold_switch 0\nfps_advice 0\n'

# A PNG of 640 x 480 pixels.
check_png() {
  local size
  size=$(od -An -tu1 -j16 -N8 "$work/$1.png" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }')
  [ "$size" = "640 480" ] || fail "$1: a picture of $size instead of 640 480"
}

# 10 s of spool-up bring the rotor near its headspeed at 20 frames per second; 2.5 s of full
# collective climb; the rolling dive that follows meets the ground within about 3 s of simulated time
# from any height the climb reached.
start_program_and_radio "$program" "$client" "$HALVEXAIR_RADIO_PORT" 10 2.5 40
wait_for_output '^> Halvex Zemra over network: connected' 30 || fail "the radio did not connect"
wait_for_output '^FPS: [0-9]' 60 || fail "no frames within 60 s"
focus_window

wait_for_radio '^climb at' 30 || fail "the radio never climbed"
grep -aq '^> Wreck: ' "$work/out.txt" && fail "a wreck before the climb"
sleep 0.3
e2e_screenshot lift-off 3 3
check_png lift-off

wait_for_radio '^dive at' 10 || fail "the radio never dived"
wait_for_output '^> Wreck: .*(built in [0-9]* ms)' 15 || fail "no crash within 15 s of the dive"
# The helicopter is reset 3 s after the crash: the wreck is on screen until then.
e2e_screenshot wreck 3 3
check_png wreck
grep -a '^> Wreck: ' "$work/out.txt"

kill "$client_pid" 2>/dev/null
wait "$client_pid" 2>/dev/null
client_pid=
stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
no_validation_messages
echo "PASS: crash"
