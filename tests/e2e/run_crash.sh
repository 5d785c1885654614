#!/usr/bin/env bash
# A crash flown on Mesa's CPU Vulkan device under Xvfb, with validation on: a radio on the network
# link spools the rotor of the Vortex Nitro (whose model gives it exhaust smoke) up on the ground of
# the photo airfield "base" (dust 1), climbs on full collective and rolls over into the ground on full
# negative collective. Ctrl+R (xdotool) records the flight from the ground: the recording, read back,
# shows the model at least 1 m up; no wreck comes before the dive and the console reports one after
# it. F10 takes screenshots during the spool-up until one shows the exhaust smoke. With
# HALVEX_E2E_KEEP=<folder> the picture is copied there.
# Usage: run_crash.sh <halvex-air> <crash_radio_client> <recording_tool> <mp_shot_tool>
set -u
program=$1
client=$2
recording_tool=$3
shot_tool=$4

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
e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\nsim_over_wifi 1\nstick_mode 2\nhold_switch 0\nfps_advice 0\n'

start_program "$program"
wait_for_output '^> Halvex Zemra over network: ' 60 || fail "the network radio did not start"
wait_for_output '^FPS: [0-9]' 60 || fail "no frames within 60 s"
focus_window

# The recording starts on the ground, before the radio connects: its first position is the height
# the climb is measured from.
xdotool key ctrl+r
wait_for_output '^> Recording to ' 10 || fail "Ctrl+R started no recording"

# 10 s of spool-up bring the rotor near its headspeed at 20 frames per second; 2.5 s of full
# collective climb; the rolling dive that follows meets the ground within about 3 s of simulated time
# from any height the climb reached.
e2e_start_logged "$work/radio.txt" "$client" "$HALVEXAIR_RADIO_PORT" 10 2.5 40
client_pid=$!
wait_for_output '^> Halvex Zemra over network: connected' 30 || fail "the radio did not connect"
recording=$(grep -a '^> Recording to ' "$work/out.txt" | tail -1 | sed 's/^> Recording to //')

# True when the last screenshot shows the exhaust smoke of the rotor spooling up on the ground: more
# than 3000 near-white pixels (within 25 of 235) between the recording's pill and the stick gimbals,
# where the grass and the helicopter on the ground have a few hundred at most (the white stripes of
# the blades while the rotor turns slowly). The smoke thickens from about 500 such pixels at the
# connection to about 7500 at the lift-off. Only a picture written before the radio began the climb
# counts (the radio prints "climb at" before it sends the first frame of it): the camera tilts up
# after a model that lifts off, and the sky and its clouds fill the box with over 4000 such pixels
# with the smoke off. A climb begun first fails the test. The count is in $pixels.
smoke_on_ground() {
  grep -aq '^climb at' "$work/radio.txt" &&
    fail "no exhaust smoke while the rotor spooled up: the climb began first (near-white pixels in the picture before: $pixels)"
  e2e_shot_shows 3000 0 110 640 380 235 235 235 25
}
pixels=none
e2e_await_shot spool-up 9 smoke_on_ground ||
  fail "no exhaust smoke while the rotor spooled up: $pixels near-white pixels"
wait_for_radio '^climb at' 30 || fail "the radio never climbed"

# The dive: no wreck before the radio pushes it, one within 15 s after.
wait_for_radio '^dive at' 10 || fail "the radio never dived"
grep -aq '^> Wreck: ' "$work/out.txt" && fail "a wreck before the dive"
wait_for_output '^> Wreck: .*(built in [0-9]* ms)' 15 || fail "no crash within 15 s of the dive"
grep -a '^> Wreck: ' "$work/out.txt"

# The model left the ground: the recording, read back, goes at least 1 m (4 world units) above its
# first position.
xdotool key ctrl+r
wait_for_output '^> Recording stopped: ' 10 || fail "Ctrl+R did not stop the recording"
"$recording_tool" climb "$recording" 4 >"$work/climb.txt" 2>&1 || { cat "$work/climb.txt"; fail "the recording shows no climb"; }
cat "$work/climb.txt"

kill "$client_pid" 2>/dev/null
wait "$client_pid" 2>/dev/null
client_pid=
stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
no_validation_messages
echo "PASS: crash"
