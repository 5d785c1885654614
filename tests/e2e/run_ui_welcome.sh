#!/usr/bin/env bash
# The first start, the language choice and the radio card on Mesa's CPU Vulkan device under Xvfb,
# with validation on, driven with xdotool at the layout of an 800 x 600 screen (UI scale 0.5, base
# font 15 px), in one run of the program:
#   1. No settings file: the welcome shows (screenshot: the first greeting). While the pointer rests on
#      the Polish flag the flag rises with a glow and the greeting stops changing language by itself
#      (two screenshots 3.5 s apart). A click on the Czech flag writes "language cs".
#   2. No radio is connected, so the radio card follows (screenshot, Czech). A click on its Sim Over
#      WiFi tile writes "sim_over_wifi 1"; the network radio opens, a radio on 127.0.0.1 connects and
#      the card goes: the heads-up display remains, with THROTTLE HOLD held on by the radio
#      (screenshot).
#   3. Trénink > Vítr (Training > Wind) adds the wind panel in the bottom right corner (screenshot of
#      the heads-up display in Czech, with the captions of two stick modes), then Aplikace > Jazyk >
#      English (App > Language) writes "language en" and the menu bar changes (screenshot, English).
#   4. The radio goes away: the card comes back, now in English (screenshot).
# Usage: run_ui_welcome.sh <halvex-air> <sound_radio_client> <mp_shot_tool>
# With HALVEX_E2E_KEEP=<folder>, the screenshots are copied there.
set -u
program=$1
radio=$2
shot_tool=$3
runtime=$(dirname "$program")

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
e2e_under_xvfb 800x600x24 "$@"
e2e_workdir ui-welcome

e2e_kill_background_at_exit

e2e_fail_details() {
  e2e_show_outputs
  echo "--- settings"; cat "$settings_dir/halvex-air.cfg" 2>/dev/null
}

# Puts the pointer at (x, y) where the user interface sees it. Under Xvfb the library's pointer
# position follows a plain move only after a button event, so a wheel step (which nothing here
# scrolls) follows the move; the first small move shows a hidden cursor.
point() {
  xdotool mousemove $(($1 + 3)) $(($2 + 3))
  sleep 0.2
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click 5
  sleep 0.3
}

# Rests the pointer on an empty part of the menu bar: the user interface then wants the mouse, so
# the cursor (and with it the menu bar) stays shown.
park() { point 650 11; }

# A click at (x, y): the press and release land in different frames.
click() {
  point "$1" "$2"
  e2e_click "$1" "$2" 0 0.25 0.4
}

# Sets $share to the share (0..1) of the box x0 y0 x1 y1 ($3..$6) that differs between the
# screenshots $1 and $2; a picture that cannot be measured fails the test.
differs() {
  e2e_measure share "$shot_tool" diff "$work/$1.png" "$work/$2.png" "$3" "$4" "$5" "$6"
}

# True when the screenshots $1 and $2 differ in more than the share $3 of the box $4..$7 (sets $share).
differ_above() {
  differs "$1" "$2" "$4" "$5" "$6" "$7"
  e2e_above "$share" "$3"
}

# Screenshots named $2 until one differs from the screenshot $1 in more than the share $3 of the box
# $4..$7, for up to 20 s; fails with $8 and the share otherwise. Only for a box that does not change
# by itself.
await_different() {
  e2e_await_shot "$2" 20 differ_above "$1" "$2" "$3" "$4" "$5" "$6" "$7" || fail "$8 ($share)"
}

# The middle of the screen, where the welcome, the card and the flight each look different.
middle=(200 150 600 450)
# The Polish flag with the glow it gets under the pointer (its neighbours' edges left out), and the
# greeting's two lines above the flags.
pl_flag=(432 280 506 362)
greeting=(220 232 580 284)
# The wind panel's place in the bottom right corner, right of the stick captions (which move left
# to make room for it).
wind_place=(690 520 786 588)
# The radio card's left margin (3720 pixels), which holds neither text nor tiles in either language.
card_margin=(214 140 226 450)

# True when the last screenshot shows the radio card: more than 3000 pixels of its margin can be its
# fill (12, 16, 26 at opacity 0.82, as the program writes it) over whatever lies behind. The scene
# there without the card (grass, with dust, smoke and the rotor as they come) has next to none: its
# blue lies below the fill's. A comparison with the flight before would not do: once the radio is
# gone the rotor spools up and the wind blows its smoke across the middle, which alone changes about
# 40 % of it. Sets $margin.
card_shown() {
  e2e_count_over margin "$shot" "${card_margin[@]}" 0.047 0.063 0.102 0.82
  [ "$margin" -gt 3000 ]
}

# Starts the radio (throttle hold on and the collective down for the whole run); it keeps trying
# until the network radio opens.
start_radio() {
  e2e_start_logged "$work/radio.txt" "$radio" "$HALVEXAIR_RADIO_PORT" 100 100
  client_pid=$!
}

stop_run() {
  kill -KILL "$client_pid" 2>/dev/null
  wait "$client_pid" 2>/dev/null
  stop_program
  [ "$code" = 0 ] || fail "$1: exit code $code after SIGTERM"
  no_validation_messages "$1"
}

# Where things are at 800 x 600: the welcome's flags (centres 69 px apart from x 262, row centre
# y 325) and the radio card's Sim Over WiFi tile (the right one of three side by side); in the Czech
# menu bar the Training and App titles, the Wind item (third) and the Language item (second), and
# the English row of the language list (the submenu opens to the left, there being no room on the
# right).
flag_y=330
cs_x=331
pl_x=469
tile_x=518
tile_y=300
menu_y=11
training_x=297
wind_x=290
wind_y=79
app_x=426
language_x=420
language_y=59
english_x=260
english_y=61

e2e_radio_port

# ---- 1. The first start: no language yet; the photo airfield (the quickest to draw) and a second
# stick mode shown (the gimbal captions).
e2e_settings 'airfield base\nmodel vortex-nitro\ngimbal_other_modes 2\n'
start_program "$program"
wait_for_output '^FPS: [0-9]' 60 || fail "no frames within 60 s"
focus_window
point 20 580
sleep 0.5
e2e_screenshot welcome_first
# The Polish flag rises and glows under the pointer: nothing else changes its box.
point "$pl_x" "$flag_y"
sleep 1
await_different welcome_first welcome_pl 0.2 "${pl_flag[@]}" "the Polish flag did not rise under the pointer"
# The greeting stays while a flag is hovered; by itself it changes language every 2.8 s.
sleep 3.5
e2e_screenshot welcome_pl_later
if differ_above welcome_pl welcome_pl_later 0.003 "${greeting[@]}"; then
  fail "the greeting changed language while the pointer rested on the Polish flag ($share)"
fi
if grep -aq '^language' "$settings_dir/halvex-air.cfg"; then fail "a language was written before a choice"; fi
if grep -aq '^> Halvex Zemra over network' "$work/out.txt"; then fail "the network radio opened before it was enabled"; fi
click "$cs_x" "$flag_y"
wait_for_setting 'language cs' || fail "the Czech flag did not write language cs"

# ---- 2. The radio card, until the radio connects over the network.
park
sleep 1.5
await_different welcome_first card_cs 0.2 "${middle[@]}" "welcome_first and card_cs hardly differ in the middle"
start_radio
click "$tile_x" "$tile_y"
wait_for_setting 'sim_over_wifi 1' || fail "the Sim Over WiFi tile did not switch the network radio on"
wait_for_output '^> Halvex Zemra over network: connected' 20 || fail "the radio did not connect"
park
await_different card_cs flight_cs 0.5 "${middle[@]}" "the radio card stayed after the radio connected"

# ---- 3. Wind on (while the pointer on the menu bar keeps the cursor shown), then the language list.
click "$training_x" "$menu_y"
click "$wind_x" "$wind_y"
park
await_different flight_cs hud_cs 0.3 "${wind_place[@]}" "Trénink > Vítr showed no wind panel"
click "$app_x" "$menu_y"
point "$language_x" "$language_y"
sleep 0.5
e2e_screenshot language_list
click "$english_x" "$english_y"
wait_for_setting 'language en' || fail "App > Language > English did not write language en"
park
sleep 1
await_different hud_cs hud_en 0.01 0 0 800 20 "the menu bar looks the same in Czech and English"

# ---- 4. Without the radio the card comes back.
kill -KILL "$client_pid" 2>/dev/null
wait "$client_pid" 2>/dev/null
park
sleep 2
e2e_await_shot card_en 20 card_shown ||
  fail "the radio card did not come back when the radio went away ($margin pixels of its margin)"
stop_run "run"

echo "PASS: ui_welcome"
