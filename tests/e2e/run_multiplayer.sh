#!/usr/bin/env bash
# Multiplayer on Mesa's CPU Vulkan device under Xvfb, with validation on, against the stand-in
# servers on 127.0.0.1: the Server Browser lists the test master server's two servers, a wrong
# password is rejected by the locked one, the open one is joined, its scripted pilot flies into
# view, chat goes both ways; the locked one, joined with its password, sends a pilot alone on it
# nothing after the WELCOME and still holds the connection 20 s on (the pilot's states keep reaching
# it), and when it exits the program keeps running and shows the connection as failed within a few
# seconds.
# The pilot drives the user interface with xdotool (keys and clicks at the layout of an 800 x 600
# screen).
# Usage: run_multiplayer.sh <halvex-air> <halvex-test-netpeer> <sound_radio_client> <mp_shot_tool>
# With HALVEX_E2E_KEEP=<folder>, the screenshots are copied there.
set -u
program=$1
netpeer=$2
radio=$3
shot_tool=$4
runtime=$(dirname "$program")

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
e2e_under_xvfb 800x600x24 "$@"
e2e_workdir multiplayer

e2e_kill_background_at_exit

e2e_fail_details() {
  e2e_show_outputs
  for f in "$work"/peer-*.txt; do echo "--- $(basename "$f")"; tail -20 "$f"; done
}

# Starts a stand-in server (netpeer arguments); its output goes to $work/peer-$1.txt, its port to $port.
start_peer() {
  local name=$1
  shift
  e2e_start_logged "$work/peer-$name.txt" "$netpeer" "$@" --seconds 240
  bg_pids+=($!)
  local deadline=$((SECONDS + 10))
  port=
  while [ -z "$port" ] && [ $SECONDS -lt $deadline ]; do
    port=$(grep -ao 'port [0-9]*' "$work/peer-$name.txt" 2>/dev/null | head -1 | cut -d' ' -f2)
    [ -z "$port" ] && sleep 0.1
  done
  [ -n "$port" ] || fail "the $name server did not start"
}

# Waits up to $3 seconds for the pattern $2 in the output of the stand-in server $1.
wait_for_peer() { wait_for_line_in "$work/peer-$1.txt" "$2" "$3"; }

# A click at (x, y), held across frames.
click() { e2e_click "$1" "$2" 0.3 0.4 0.4; }

# Return as a quick tap: the program hands the library the press in one frame and the release in
# the next. A key held down instead repeats once it is down longer than the library's repeat delay
# (0.275 s of frame time), and the repeat would act on the emptied field again.
enter() { xdotool key Return; }

# True when the box $2..$5 of the last screenshot holds more than $1 pixels within 40 of the sRGB
# colour $6 $7 $8 (the state lines: green 149 255 149, red 255 149 149; text 240 240 240). A
# screenshot that cannot be measured fails the test, so it never passes for "not there".
shows_colour() { e2e_shot_shows "$@" 40; }
green=(149 255 149)
red=(255 149 149)
text=(240 240 240)
# The Server Browser's list-state line and its connection-state line.
list_line=(60 133 430 150)
state_line=(60 245 430 265)
# The right part of the first line of the Chat window's log: the Server Browser, in the same place
# before the join, has no text there.
chat_first_line=(230 110 342 134)

# The servers: an open one with a scripted pilot that chats, a locked one (quiet: a pilot alone on it
# hears nothing after the WELCOME), and the master server listing both (the locked one first).
start_peer open game --fly raw-700 --chat "hello from Scripted" --airfield base
open_port=$port
start_peer locked game --password secret --airfield base
locked_port=$port
locked_pid=${bg_pids[-1]}
start_peer master master --answer "$(printf '2\nLocked Field;127.0.0.1;%s;0;8;base;1\nOpen Field;127.0.0.1;%s;1;8;base;0\n' \
  "$locked_port" "$open_port")"
master_port=$port

e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\nsim_over_wifi 1\nstick_mode 2\nhold_switch 0\nmaster_server 127.0.0.1\nmaster_port %s\nmp_pilot_name Tester\nmp_show_pilot_names 1\n' "$master_port"

# A network radio holds the model on the ground with the throttle held (no radio popup).
start_program_and_radio "$program" "$radio" "$HALVEXAIR_RADIO_PORT" 1000 110
wait_for_output '^FPS: [0-9]' 60 || fail "no frames within 60 s"
focus_window
sleep 1

# 1. Ctrl+P: the Server Browser asks the master server and lists both servers ("Server list
# updated" in green), with no red state line.
xdotool key ctrl+p
e2e_await_shot browser 20 shows_colour 50 "${list_line[@]}" "${green[@]}" ||
  fail "no \"Server list updated\" line in the browser screenshot"
if shows_colour 10 "${state_line[@]}" "${red[@]}"; then fail "a red state line before joining"; fi

# 2. The locked server with a wrong password: the popup, then the rejection.
click 100 179
click 133 228
sleep 0.5
e2e_screenshot password
click 400 306
xdotool type --delay 80 wrong
sleep 0.3
click 327 331
wait_for_peer locked 'game: join from Tester with model vortex-nitro' 10 || fail "the locked server got no join"
e2e_await_shot rejected 15 shows_colour 50 "${state_line[@]}" "${red[@]}" ||
  fail "no red rejection line after the wrong password"

# 3. The open server: joined, the Chat window opens, the scripted pilot flies.
click 100 194
click 133 228
wait_for_peer open 'game: join from Tester with model vortex-nitro' 10 || fail "the open server got no join"
wait_for_peer open 'game: pilot states arriving' 10 || fail "no pilot states reach the open server"

# 4. Chat both ways: the scripted pilot's line (said every 5 s) shows in the log, which holds nothing
# of ours yet; ours reaches the server. That screenshot is also the view at the join for step 5.
e2e_await_shot joined 20 shows_colour 100 "${chat_first_line[@]}" "${text[@]}" ||
  fail "the scripted pilot's chat line is not in the Chat window's log"
click 175 240
xdotool type --delay 60 'hello from Tester'
enter
wait_for_peer open 'game: chat hello from Tester' 10 || fail "the chat line did not reach the server"
# The field keeps the focus: the next line needs no click.
sleep 0.5
xdotool type --delay 60 'and again'
enter
wait_for_peer open 'game: chat and again' 10 || fail "the second chat line did not reach the server"

# 5. A click on the scripted pilot in the pilot list: the camera follows it as it flies, away from
# the view at the join (without the click, about 1 % of the lower scene differs from that view).

# True when more than 0.3 of the lower scene of the last screenshot differs from the view at the
# join; the share is in $moved.
view_moved() {
  e2e_measure moved "$shot_tool" diff "$work/joined.png" "$shot" 0 300 800 500
  e2e_above "$moved" 0.3
}
moved=none
click 40 57
e2e_await_shot follow 20 view_moved || fail "following the scripted pilot did not move the view ($moved)"

# 6. The Server Browser to the front (its title bar beside the Chat window), Disconnect, then the
# locked server with its password: joined, it sends nothing more; 20 s on, the pilot's states still
# reach it and the connection holds.
click 395 69
click 240 228
sleep 0.5
click 100 179
click 133 228
click 400 306
xdotool type --delay 80 secret
sleep 0.3
click 327 331
wait_for_peer locked 'game: 0 s after join 2,' 10 || fail "the locked server got no second join"
wait_for_peer locked 'game: 22 s after join 2,' 40 || fail "the locked server stopped counting"
states_at() { grep -a "^game: $1 s after join 2, " "$work/peer-locked.txt" | head -1 | sed 's/.*, \([0-9]*\) pilot states.*/\1/'; }
states20=$(states_at 20)
states22=$(states_at 22)
[ -n "$states20" ] && [ -n "$states22" ] && [ "$states22" -gt "$states20" ] ||
  fail "no pilot states reached the locked server 20 s after the join (${states20:-?} then ${states22:-?})"
e2e_await_shot quiet 10 shows_colour 50 "${state_line[@]}" "${green[@]}" ||
  fail "no green \"Connected\" line 20 s after joining the locked server"
if shows_colour 10 "${state_line[@]}" "${red[@]}"; then fail "a red state line while the locked server was still there"; fi

# 7. The server exits: the next state sent to it is refused, the connection ends as failed in red
# within a few seconds, and the program keeps drawing frames.
{ kill -KILL "$locked_pid" && wait "$locked_pid"; } 2>/dev/null
frames_before=$(grep -ac '^FPS: ' "$work/out.txt")
e2e_await_shot failed 8 shows_colour 50 "${state_line[@]}" "${red[@]}" ||
  fail "no red connection error within a few seconds of the server's exit"
wait_for_output_count '^FPS: ' $((frames_before + 2)) 15 || fail "frames stopped after the server exited"
kill -0 $pid 2>/dev/null || fail "the program ended after the server exited"

stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
no_validation_messages

echo "PASS: multiplayer"
