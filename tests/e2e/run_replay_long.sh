#!/usr/bin/env bash
# Opening long recordings on Mesa's CPU Vulkan device under Xvfb with validation on. The pilot flies
# vortex-nitro on base.
#  1. A recording made with raw-700 on snow, read through a slow disk (the slow_read shim), is opened
#     from the Flight Recordings window: frames keep coming while it is checked, the player bar shows
#     the progress line ("Loading recording..."), and nothing is switched yet. SIGTERM during the check
#     ends the program within about a second with exit code 0, the settings file naming base and
#     vortex-nitro.
#  2. The window's close (WM_DELETE_WINDOW) at once after Play, on a disk that takes 8 s a piece: the
#     program does not wait for the blocked read, it ends within about a second (3 s allowed) as in 1.
#  3. The same with SIGTERM, and with the connection to the X server dropped (exit code 1): the stream
#     lock that the blocked read holds must not hold the end either.
#  4. A recording listed in the window and then replaced by a FIFO of the same name: Play shows the
#     "Can't load" refusal in the window at once (no player bar), frames keep coming, and SIGTERM ends
#     the program as in 1.
#  5. A recording of 250 MB made on base with vortex-nitro, from the disk at its own speed, loads and
#     plays (the player bar shows its controls) while the program's resident size stays within 64 MB of
#     what it was before.
# With HALVEX_E2E_KEEP=<folder> the screenshots are copied there.
# Usage: run_replay_long.sh <halvex-air> <recording_tool> <slow_read.so> <mp_shot_tool>
set -u
program=$1
tool=$2
slow_read=$3
shot_tool=$4

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40

# A small screen keeps the CPU device fast; the window's places below are for 640 x 480.
e2e_under_xvfb 640x480x24 "$@"

e2e_workdir replay-long
e2e_kill_background_at_exit

. "$(dirname "$0")/replay_lib.sh"
shelf="$work/shelf"
mkdir -p "$shelf"
# 60 MB is 217,000 samples (an hour of flight) in 213 pieces of the player's reading; through the slow
# disk each piece takes 100 ms, so the check would take 21 s.
"$tool" write-long "$shelf/2025-03-07_18-42-05_raw-700_snow.harec" snow raw-700 60 >/dev/null ||
  fail "cannot write the snow recording"
"$tool" write-long "$shelf/2025-03-08_10-00-00_vortex-nitro_base.harec" base vortex-nitro 250 >/dev/null ||
  fail "cannot write the base recording"
"$tool" write "$shelf/2025-03-09_09-00-00_raw-700_snow.harec" snow raw-700 20 >/dev/null ||
  fail "cannot write the recording for the FIFO"

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# Resident size of the program in kB.
resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

# Number of frame-rate lines so far (one a second while frames come).
fps_lines() { grep -ac '^FPS: ' "$work/out.txt"; }

# Starts the program with recording $1 alone in the folder (the rest on the shelf), reading through
# the slow disk when $2 is "slow", each piece taking $3 ms (default 100).
start_with() {
  mv "$folder"/*.harec "$shelf"/ 2>/dev/null
  mv "$shelf/$1" "$folder/" || fail "no recording $1"
  if [ "$2" = slow ]; then
    export LD_PRELOAD=$slow_read HALVEX_SLOW_READ_MS=${3:-100}
  fi
  start_on_own_choice "$2"
  unset LD_PRELOAD HALVEX_SLOW_READ_MS
}

# Opens the only recording from the Flight Recordings window; $1 names the run.
open_recording() {
  select_first_recording
  press_play
  xdotool mousemove 320 200
  wait_for_output '^> Opening recording ' 10 || fail "$1: the play button opened nothing"
}

# No recording has been opened and no replay switched anything; $1 names the run.
nothing_opened() {
  grep -aq '^> Recording opened' "$work/out.txt" && fail "$1: a recording was opened"
  own_choice_kept "$1"
}

# Asks the program to quit by $1 ("sigterm", "close" or "display": its X connection dropped) in the run
# $2 (default $1) and fails unless it ends within $3 ms (default 2000: "within about a second" leaves
# room for CI, as the program's own shutdown takes a few hundred milliseconds on the CPU device and a
# check blocked in a read is waited for up to a second) with its exit code (1 after the display is
# lost, else 0), nothing opened or switched.
quit_promptly() {
  local run=${2:-$1} limit=${3:-2000} expected=0 asked deadline quit_ms
  [ "$1" = sigterm ] || program_window "$run"
  asked=$(now_ms)
  case $1 in
  close) "$tool" close-window "$window" || fail "$run: cannot ask the window to close" ;;
  display) "$tool" kill-client "$window" || fail "$run: cannot drop the program's connection"; expected=1 ;;
  *) kill -TERM "$pid" ;;
  esac
  deadline=$((asked + limit + 3000))
  while kill -0 "$pid" 2>/dev/null && [ "$(now_ms)" -lt $deadline ]; do sleep 0.02; done
  quit_ms=$(($(now_ms) - asked))
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    fail "$run: still running ${quit_ms} ms after being asked to quit"
  fi
  wait "$pid"
  code=$?
  echo "$run: exit after ${quit_ms} ms"
  [ "$code" = $expected ] || fail "$run: exit code $code"
  [ "$quit_ms" -le "$limit" ] || fail "$run: the program took ${quit_ms} ms to end"
  nothing_opened "$run"
  no_validation_messages "$run"
}

# True when the last screenshot shows the player bar with the progress line: the bar's panel, and the
# line's white text at its left, where the scene without the bar has grass, the headspeed window's
# graph or the smoke (none of them white). Sets $seen to the figures.
progress_bar_shows() {
  measure_bar_panel "$shot"
  e2e_count_colour bar_text "$shot" 80 440 230 460 255 255 255 40
  seen="player bar: $bar_panel panel pixels (3000 wanted), $bar_text pixels of white text at its left (120 wanted)"
  [ "$bar_panel" -ge 3000 ] && [ "$bar_text" -ge 120 ]
}

# True when the last screenshot shows the player bar with its controls (player_controls_show).
playing_shows() { player_controls_show "$shot"; }

# 1. SIGTERM while the slow recording is checked (about 21 s, which the waits below stay within).
start_with 2025-03-07_18-42-05_raw-700_snow.harec slow
open_recording sigterm
wait_for_output_count '^FPS: ' $(($(fps_lines) + 3)) 8 || fail "sigterm: frames stopped while the recording was checked"
e2e_await_shot checking 6 progress_bar_shows || fail "sigterm: no player bar with the progress line ($seen)"
nothing_opened sigterm
quit_promptly sigterm

# 2. and 3. The window's close, SIGTERM and the display's loss at once after Play, while the check
# waits for its first piece from a disk that takes 8 s a piece: the quit must not wait for that read.
for how in close sigterm display; do
  start_with 2025-03-07_18-42-05_raw-700_snow.harec slow 8000
  open_recording "$how-blocked-read"
  quit_promptly "$how" "$how-blocked-read" 3000
done

# 4. A listed recording replaced by a FIFO of the same name, then Play.
fifo_name=2025-03-09_09-00-00_raw-700_snow.harec
start_with $fifo_name fast
select_first_recording
xdotool mousemove 320 200
e2e_screenshot fifo-listed 2
mkfifo "$work/fifo" && mv -f "$work/fifo" "$folder/$fifo_name" || fail "fifo: cannot put a FIFO in the recording's place"
press_play
xdotool mousemove 320 200
wait_for_output '^> Opening recording ' 10 || fail "fifo: the play button opened nothing"
wait_for_line_in "$work/err.txt" "^Can't load .*$fifo_name: " 10 ||
  fail "fifo: the FIFO was not refused"
# Frames go on: the screenshot shows the refusal under the window's buttons, in the colour of an error
# (nothing else in the window or the scene behind it comes near), and no player bar at the bottom right
# of the window.
refusal_shows() {
  e2e_count_colour refusal "$shot" 70 320 400 380 228 165 144 24
  seen="$refusal pixels of the error colour under the buttons (400 wanted)"
  [ "$refusal" -ge 400 ]
}
e2e_await_shot fifo-refused 10 refusal_shows || fail "fifo: the window shows no refusal ($seen)"
"$tool" region-diff "$work/fifo-listed.png" "$shot" 420 440 560 470 10 >"$work/bar.txt"
[ $? = 1 ] || { cat "$work/bar.txt"; fail "fifo: a player bar shows"; }
quit_promptly sigterm fifo

# 5. A recording of 250 MB replays with the program's memory bounded.
start_with 2025-03-08_10-00-00_vortex-nitro_base.harec fast
sleep 3
e2e_measure before_kb resident_kb
open_recording memory
wait_for_output '^> Recording opened' 60 || fail "memory: the recording did not open"
sleep 5
e2e_await_shot playing 10 playing_shows || fail "memory: the recording does not play ($seen)"
e2e_measure during_kb resident_kb
echo "Resident: ${before_kb} kB before opening, ${during_kb} kB while replaying the 250 MB recording"
[ $((during_kb - before_kb)) -le 65536 ] || fail "memory: the replay grew the program by $((during_kb - before_kb)) kB"
stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM during the replay"
no_validation_messages memory
echo "PASS: replay long"
