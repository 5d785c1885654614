#!/usr/bin/env bash
# The stick gimbals and the rotor-wash dust in the real program under Xvfb with validation on: a
# network radio connects and spools the nitro model up on the ground (dust, exhaust smoke and its
# plume mask) with the collective down; once the headspeed panel shows the rotor at its headspeed,
# the screenshot (F10) shows the two gimbal pairs (modes 2 and 3) with the collective stick of each
# pulled down. The gimbal mesh must load; any validation message fails.
# Usage: run_gimbals.sh <halvex-air> <sound_radio_client> <mp_shot_tool>
# With HALVEX_E2E_KEEP=<folder>, the screenshots are copied there.
set -u
program=$1
client=$2
shot_tool=$3

. "$(dirname "$0")/../e2e/e2e_lib.sh"
E2E_FAIL_TAIL=30
e2e_fail_details() {
  echo "--- stdout"; e2e_show "$work/out.txt"; echo "--- stderr"; e2e_show "$work/err.txt"
  echo "--- radio"; cat "$work/radio.txt" 2>/dev/null
}
e2e_under_xvfb 1280x720x24 "$@"
e2e_workdir gimbals kill
# Stick mode 2 and mode 3 as a further gimbal pair: two slots. The headspeed panel (bottom left)
# decides where the row sits.
e2e_settings 'model vortex-nitro\nlanguage en\nsim_over_wifi 1\nstick_mode 2\nhold_switch 0\nshow_stick_gimbals 1\ngimbal_other_modes 8\nshow_headspeed_graph 1\n'

# True when the right end of the headspeed graph (its newest samples; the graph lies below the
# panel's text) is drawn in the colours of a rotor within about 8 % of its headspeed: yellow-green
# (about 6 % off, where this model's governor holds it on the ground) or green (on target). A
# standing rotor draws red along the bottom, a slow one amber. Sets $near.
at_headspeed() {
  local yellow_green green
  e2e_count_colour yellow_green "$shot" 215 656 237 702 214 222 140 30
  e2e_count_colour green "$shot" 215 656 237 702 153 242 182 30
  near=$((yellow_green + green))
  [ "$near" -ge 12 ]
}

# The radio holds the throttle hold for 2 s, then releases it with the collective down, and sends
# until it is stopped here.
start_program_and_radio "$program" "$client" "$HALVEXAIR_RADIO_PORT" 2 170
wait_for_output '^> Halvex Zemra over network: connected' 30 || fail "the radio did not connect"
wait_for_output '^FPS: [0-9]' 90 || fail "no scene frames within 90 s"
focus_window
# The CPU device brings the rotor up about 10 s after the release at this screen size.
e2e_await_shot gimbals 90 at_headspeed || fail "the headspeed panel never showed the rotor at its headspeed"
kill -0 "$client_pid" 2>/dev/null || fail "the radio client ended early"
echo "at headspeed: $near pixels of the graph's end in its colours"

grep -aq 'stick gimbal HUD will be blank' "$work/err.txt" && fail "the gimbal mesh did not load"
# The gimbals at 1280 x 720 (two slots between the headspeed panel and the right edge): the white
# frame of each of the four, and the knob of the collective stick (left of mode 2, right of mode 3)
# tilted down below its frame; the cyclic sticks stay inside theirs.
gimbal=0
for x0 in 478 627 814 963; do
  gimbal=$((gimbal + 1))
  e2e_count_colour frame "$shot" "$x0" 596 $((x0 + 83)) 678 241 241 241 8
  [ "$frame" -ge 2000 ] || fail "gimbal $gimbal: no frame drawn ($frame white pixels)"
  e2e_count_colour knob "$shot" $((x0 + 22)) 678 $((x0 + 62)) 694 80 80 80 40
  case $gimbal in
  1|4) [ "$knob" -ge 20 ] || fail "gimbal $gimbal: the collective stick is not down ($knob knob pixels)" ;;
  *) [ "$knob" = 0 ] || fail "gimbal $gimbal: the cyclic stick is not centred ($knob knob pixels)" ;;
  esac
done

kill "$client_pid" 2>/dev/null
wait "$client_pid" 2>/dev/null
client_pid=
stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
no_validation_messages
echo "PASS: gimbals"
