#!/usr/bin/env bash
# The menu bar on Mesa's CPU Vulkan device under Xvfb (800 x 600, UI scale 0.5), with validation on:
# not a first start (the settings name a language) and a network radio connected, so no welcome and
# no radio popup stand in the way. Screenshots by F10 show, in turn:
#   1. no menu bar once the cursor has hidden itself (no mouse motion for 5 s) with no window open;
#   2. the bar again after Ctrl+/ opened the About box, the cursor still hidden;
#   3. the bar with the Main menu open under its title after a click on it;
#   4. after the window shrank to 640 x 480 (a swap-chain rebuild under the user interface), a
#      picture of that size with the bar.
# SIGTERM then ends the program with exit 0 and no validation message.
# Usage: run_ui_menu.sh <halvex-air> <sound_radio_client> <ui_menu_probe>
set -u
program=$1
client=$2
probe=$3

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
e2e_under_xvfb 800x600x24 "$@"
e2e_workdir ui-menu kill
e2e_radio_port
e2e_settings 'airfield base\nmodel raw-700\nlanguage en\nsim_over_wifi 1\nshow_fps 1\n'

# Menu bar (0.055, 0.06, 0.078) and menu (0.086, 0.094, 0.114) at alpha 0.98, as the sRGB swap chain
# stores them; the bar is 24 pixels high at UI scale 0.5.
bar=66,69,79
menu=82,86,95

# Throttle hold on for the whole run: the model stays on the ground.
start_program_and_radio "$program" "$client" "$HALVEXAIR_RADIO_PORT" 120 120
wait_for_output '^UI scale 0.50 (800x600)' 90 || fail "no user interface within 90 s"
wait_for_output '^FPS: [0-9]' 60 || fail "no frames after the user interface started"

# True when the probe finds in the last screenshot the menu bar as $1 says ("absent": no bar; "-":
# the bar; a colour: the bar with the Main menu open in that colour) and its answer matches the
# pattern $2 (optional); the answer is in $work/probe.txt. A screenshot the probe cannot read fails
# the test at once: it is no answer either way.
probed() {
  local found
  "$probe" "$shot" 24 "$bar" "$1" >"$work/probe.txt" 2>"$work/probe-err.txt"
  found=$?
  grep -q '^[0-9]*x[0-9]*: menu bar ' "$work/probe.txt" ||
    fail "cannot probe $shot ($(head -c 300 "$work/probe-err.txt"))"
  [ $found = 0 ] || return 1
  [ -z "${2:-}" ] || grep -q -- "$2" "$work/probe.txt"
}

# Screenshots named shot$1 until the probe finds what $3 (and $4) say of the menu, for up to 20 s;
# fails with $2 (what it must show) otherwise.
await_probed() {
  e2e_await_shot "shot$1" 20 probed "$3" "${4:-}"
  local found=$?
  echo "screenshot $1: $(cat "$work/probe.txt")"
  [ $found = 0 ] || fail "screenshot $1 does not show $2"
}

window=$(xdotool search --sync --name 'Halvex Air' | head -1)
xdotool windowfocus --sync "$window" >/dev/null 2>&1
# The cursor hides itself after 5 s without mouse motion.
sleep 5
await_probed 1 "the scene without the menu bar" absent
xdotool key ctrl+slash
sleep 1
await_probed 2 "the menu bar brought back by the About box" -
# A first motion shows the cursor again (it leaves relative mouse mode), then the pointer goes over
# the bar's first title ("Main") and a press of a few frames opens it (as a hand's click lasts).
xdotool mousemove 60 60
sleep 0.5
e2e_click 24 12 0.5 0.3 1.5
await_probed 3 "the menu bar with its Main menu open" "$menu"
# Away from the menu (a click outside closes it), then the smaller window.
xdotool mousemove 400 300 mousedown 1
sleep 0.3
xdotool mouseup 1
xdotool windowsize "$window" 640 480
sleep 3
await_probed 4 "the menu bar after the resize, in a picture of 640 x 480" - '^640x480:'

stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
kill "$client_pid" 2>/dev/null
wait "$client_pid" 2>/dev/null
client_pid=

no_validation_messages "menu bar"
echo "PASS: menu bar"
