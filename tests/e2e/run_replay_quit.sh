#!/usr/bin/env bash
# Quitting while a replay is open, on Mesa's CPU Vulkan device under Xvfb with validation on: the pilot
# flies vortex-nitro on base; a recording made with raw-700 on snow is opened from the Flight
# Recordings window (Ctrl+L, a click on its row, the play button), which writes snow and raw-700 into
# the settings file; the program is then ended, once by SIGTERM, once by the window's close
# (WM_DELETE_WINDOW) and once by the window's destruction from outside (xdotool windowclose: the X
# errors that follow must end the run, not wedge it), and each time the settings file names base and
# vortex-nitro again with exit code 0. Last, a window destroyed in flight on the Vulkan swap chain (the
# device's own way is the window's pixel buffer) ends the program the same way.
# The program's folder gets a fresh imgui.ini for each run and its old one back afterwards.
# A network radio is connected during each replay run, so its popup stays away.
# Usage: run_replay_quit.sh <halvex-air> <recording_tool>
set -u
program=$1
tool=$2
runtime=$(dirname "$program")

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40

# A small screen keeps the CPU device fast; the window's places below are for 640 x 480.
e2e_under_xvfb 640x480x24 "$@"

e2e_workdir replay-quit
e2e_kill_background_at_exit

. "$(dirname "$0")/replay_lib.sh"
"$tool" write "$folder/2025-03-07_18-42-05_raw-700_snow.harec" snow raw-700 20 || fail "cannot write the recording"

# Starts the program on the pilot's own airfield and model and opens the recording for replay.
open_replay() {
  start_on_own_choice "$1"
  select_first_recording
  e2e_screenshot "$1-window" 2
  press_play
  wait_for_setting 'airfield snow' 15 || fail "$1: the replay did not switch the airfield"
  wait_for_setting 'model raw-700' 5 || fail "$1: the replay did not switch the model"
  sleep 2
}

# 1. SIGTERM during the replay.
open_replay sigterm
stop_program
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
own_choice_kept sigterm
no_validation_messages sigterm

# 2. The window's close during the replay.
open_replay close
program_window close
"$tool" close-window "$window" || fail "close: cannot ask the window to close"
exits_within close 15 0
own_choice_kept close

# 3. The window destroyed under the program during the replay.
open_replay destroyed
program_window destroyed
xdotool windowclose "$window" || fail "destroyed: cannot destroy the window"
exits_within destroyed 15 0
own_choice_kept destroyed

# 4. The window destroyed in flight, drawn through the swap chain.
kill ${client_pid:-} 2>/dev/null
e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\nstick_mode 2\nhold_switch 0\nfps_advice 0\n'
HALVEXAIR_SWAPCHAIN=1 start_program "$program"
wait_for_output '^FPS: [0-9]' 60 || fail "swap chain: no frames within 60 s"
e2e_frames_shown swapchain "swap chain"
program_window "swap chain"
xdotool windowclose "$window" || fail "swap chain: cannot destroy the window"
exits_within "swap chain" 15 0
echo "PASS: replay quit"
