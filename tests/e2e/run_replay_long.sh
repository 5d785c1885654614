#!/usr/bin/env bash
# Opening long recordings on Mesa's CPU Vulkan device under Xvfb with validation on. The pilot flies
# vortex-nitro on base.
#  1. A recording made with raw-700 on snow, read through a slow disk (the slow_read shim), is opened
#     from the Flight Recordings window: frames keep coming while it is checked, the player bar shows
#     the progress line, and nothing is switched yet. SIGTERM during the check ends the program within
#     about a second with exit code 0, the settings file naming base and vortex-nitro.
#  2. The same with the window's close (WM_DELETE_WINDOW) during the check.
#  3. A recording of 250 MB made on base with vortex-nitro, from the disk at its own speed, loads and
#     plays while the program's resident size stays within 64 MB of what it was before.
# With HALVEX_E2E_KEEP=<folder> the screenshots are copied there.
# Usage: run_replay_long.sh <halvex-air> <recording_tool> <slow_read.so>
set -u
program=$1
tool=$2
slow_read=$3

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

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# Resident size of the program in kB.
resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

# Number of frame-rate lines so far (one a second while frames come).
fps_lines() { grep -ac '^FPS: ' "$work/out.txt"; }

# Starts the program with recording $1 alone in the folder (the rest on the shelf), reading through
# the slow disk when $2 is "slow".
start_with() {
  mv "$folder"/*.harec "$shelf"/ 2>/dev/null
  mv "$shelf/$1" "$folder/" || fail "no recording $1"
  if [ "$2" = slow ]; then
    export LD_PRELOAD=$slow_read HALVEX_SLOW_READ_MS=100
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

# Still checking: the recording has not been opened and no replay switched anything.
still_checking() {
  grep -aq '^> Recording opened' "$work/out.txt" && fail "$1: the check ended before it was meant to"
  own_choice_kept "$1"
}

# Asks the program to quit during the check by $1 ("sigterm" or "close", also the run's name) and
# waits up to 3 s for its exit; fails unless it ends within 2 s ("within about a second" leaves room
# for CI: the program's own shutdown takes a few hundred milliseconds on the CPU device, one piece of
# the slow disk 100 ms) with exit code 0 and nothing switched.
quit_during_check() {
  local asked deadline quit_ms
  if [ "$1" = close ]; then
    window=$(xdotool search --name 'Halvex Air' | head -1)
    [ -n "$window" ] || fail "$1: no window"
  fi
  asked=$(now_ms)
  if [ "$1" = close ]; then
    "$tool" close-window "$window" || fail "$1: cannot ask the window to close"
  else
    kill -TERM "$pid"
  fi
  deadline=$((asked + 3000))
  while kill -0 "$pid" 2>/dev/null && [ "$(now_ms)" -lt $deadline ]; do sleep 0.02; done
  quit_ms=$(($(now_ms) - asked))
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    fail "$1: still running ${quit_ms} ms after being asked to quit"
  fi
  wait "$pid"
  code=$?
  echo "$1 during the check: exit after ${quit_ms} ms"
  [ "$code" = 0 ] || fail "$1: exit code $code"
  [ "$quit_ms" -le 2000 ] || fail "$1: the program took ${quit_ms} ms to end"
  still_checking "$1"
  no_validation_messages "$1"
}

# 1. SIGTERM while the slow recording is checked.
start_with 2025-03-07_18-42-05_raw-700_snow.harec slow
e2e_screenshot before 2
open_recording sigterm
frames=$(fps_lines)
sleep 4
[ $(($(fps_lines) - frames)) -ge 3 ] || fail "sigterm: frames stopped while the recording was checked"
e2e_screenshot checking 2
"$tool" region-diff "$work/before.png" "$shot" 170 400 470 470 20 >"$work/bar.txt" ||
  { cat "$work/bar.txt"; fail "sigterm: no player bar with the progress line"; }
still_checking sigterm
quit_during_check sigterm

# 2. The window's close while the slow recording is checked.
start_with 2025-03-07_18-42-05_raw-700_snow.harec slow
open_recording close
sleep 2
still_checking close
quit_during_check close

# 3. A recording of 250 MB replays with the program's memory bounded.
start_with 2025-03-08_10-00-00_vortex-nitro_base.harec fast
sleep 3
before_kb=$(resident_kb)
open_recording memory
wait_for_output '^> Recording opened' 60 || fail "memory: the recording did not open"
sleep 5
e2e_screenshot playing 2
during_kb=$(resident_kb)
echo "Resident: ${before_kb} kB before opening, ${during_kb} kB while replaying the 250 MB recording"
[ $((during_kb - before_kb)) -le 65536 ] || fail "memory: the replay grew the program by $((during_kb - before_kb)) kB"
stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM during the replay"
no_validation_messages memory
echo "PASS: replay long"
