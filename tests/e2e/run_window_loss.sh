#!/usr/bin/env bash
# Losing the window system under the program, on Mesa's CPU Vulkan device under Xvfb with validation on:
# each run must end by itself, through the normal shutdown, within a few seconds.
#  1. The connection to the X server dropped during a replay (XKillClient, as xkill or the server's end
#     at logout): the settings file names the pilot's own airfield and model again, exit code 1, no abort.
#  2. The same while recording, with no network radio (no worker thread of the radio link): the
#     recording is finished with its header and replays; exit code 1, no abort and no crash.
#  3. The window unmapped, then destroyed, while recording: exit code 0, the recording replays.
#  4. The window reparented into a frame window that is then destroyed, as by a window manager that
#     dies: exit code 0.
#  5. The connection dropped in flight on the Vulkan swap chain: exit code 1, no crash.
# Usage: run_window_loss.sh <halvex-air> <recording_tool>
set -u
program=$1
tool=$2
runtime=$(dirname "$program")

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40

# A small screen keeps the CPU device fast; the window's places below are for 640 x 480.
e2e_under_xvfb 640x480x24 "$@"

e2e_workdir window-loss
e2e_kill_background_at_exit

. "$(dirname "$0")/replay_lib.sh"
"$tool" write "$folder/2025-03-07_18-42-05_raw-700_snow.harec" snow raw-700 20 || fail "cannot write the recording"

# Starts the program on the pilot's own airfield and model without a radio and waits for frames; $1
# names the run. The caller's environment (HALVEXAIR_SWAPCHAIN) reaches the program.
start_without_radio() {
  rm -f "$settings_dir/imgui.ini"
  e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\nsim_over_wifi 0\nstick_mode 2\nhold_switch 0\nfps_advice 0\n'
  start_program "$program"
  wait_for_output '^FPS: [0-9]' 60 || fail "$1: no frames within 60 s"
  focus_window
}

# Starts recording (Ctrl+R) and lets it run for a few seconds; sets $recording to the file.
record_a_while() {
  xdotool key ctrl+r
  wait_for_output '^> Recording to ' 15 || fail "$1: the recording did not start"
  recording=$(sed -n 's/^> Recording to //p' "$work/out.txt" | tail -1)
  sleep 3
}

# The program said the recording stopped, its header counts the samples the file holds (the recorder
# writes the count every 300 samples, so a few seconds' recording has 0 until it is finished), and it
# replays; $1 names the run.
recording_finished() {
  grep -aq '^> Recording stopped: ' "$work/out.txt" || fail "$1: the recording was not stopped"
  "$tool" finished "$recording" || fail "$1: the recording's header was not written"
  "$tool" climb "$recording" 0 >/dev/null || fail "$1: the recording does not replay"
}

# 1. The display connection dropped during a replay.
start_on_own_choice replay
select_first_recording
press_play
wait_for_setting 'airfield snow' 15 || fail "replay: the replay did not switch the airfield"
wait_for_setting 'model raw-700' 5 || fail "replay: the replay did not switch the model"
sleep 2
program_window replay
"$tool" kill-client "$window" || fail "replay: cannot drop the program's connection"
exits_within replay 10 1
own_choice_kept replay
kill ${client_pid:-} 2>/dev/null

# 2. The display connection dropped while recording.
start_without_radio recording
record_a_while recording
program_window recording
"$tool" kill-client "$window" || fail "recording: cannot drop the program's connection"
exits_within recording 10 1
recording_finished recording

# 3. The window unmapped, then destroyed, while recording.
start_without_radio unmapped
record_a_while unmapped
program_window unmapped
xdotool windowunmap "$window" || fail "unmapped: cannot unmap the window"
sleep 1
xdotool windowclose "$window" || fail "unmapped: cannot destroy the window"
exits_within unmapped 15 0
recording_finished unmapped

# 4. The window framed, then destroyed with its frame.
start_without_radio framed
program_window framed
"$tool" frame-and-destroy "$window" || fail "framed: cannot frame and destroy the window"
exits_within framed 15 0

# 5. The display connection dropped on the swap chain.
HALVEXAIR_SWAPCHAIN=1 start_without_radio "swap chain"
e2e_frames_shown swapchain "swap chain"
program_window "swap chain"
"$tool" kill-client "$window" || fail "swap chain: cannot drop the program's connection"
exits_within "swap chain" 10 1
echo "PASS: window loss"
