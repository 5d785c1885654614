#!/usr/bin/env bash
# The program's sound heard from outside: OpenAL Soft's wave backend writes what the program plays
# to a file while a radio on the network link spools the rotor up.
# Usage: run_sound.sh <scenario> <halvex-air> <sound_radio_client> <wav_profile> <sound_wave_probe>
#   spool_up   throttle hold on for 4 s, then released: the written audio gets louder and its dominant
#              frequency rises with the rotor speed; validation on, exit 0 after SIGTERM
#   module_spool_up  the same through the sound module and the flight model alone (sound_wave_probe
#              on the program's content, the own model marked loaded), without the program
#   no_device  no usable audio backend: "OpenAL device not found!", the program runs on silently, exit 0
set -u
scenario=$1
program=$2
client=$3
profile=$4
probe=$5

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
E2E_POLL=0.1
e2e_fail_details() {
  echo "--- stdout"; e2e_show "$work/out.txt"; echo "--- stderr"; e2e_show "$work/err.txt"
  echo "--- profile"; cat "$work/profile.txt" 2>/dev/null
}

# A small screen keeps the CPU Vulkan device fast enough that the simulation (whose step is capped at
# 0.05 s a frame) runs in real time on a small machine too.
[ "$scenario" = module_spool_up ] || e2e_under_xvfb 640x480x24 "$@"

e2e_workdir sound kill
# raw-700 has no idle loop: its engine loop is silent while the motor stands and plays at full gain
# once the governor drives the rotor, with a pitch that follows the rotor speed.
e2e_settings 'model raw-700\nlanguage en\nsim_over_wifi 1\nfps_cap 60\nstick_mode 2\nhold_switch 0\n'

# Stops the program: exit 0 after SIGTERM, no validation messages.
stop_cleanly() {
  stop_program
  [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
  no_validation_messages
}

# Prints the mean of column $2 over the profile lines (file $1) whose start time lies in [$3, $4];
# fails, printing nothing, when no line does.
column_mean() {
  awk -v c="$2" -v a="$3" -v b="$4" 'NR > 1 && $1 >= a && $1 <= b { s += $c; n++ }
    END { if (!n) { print "no windows in " a ".." b > "/dev/stderr"; exit 1 } printf "%.6f\n", s / n }' "$1"
}

# Prints the dominant frequency of the first profile line (file $1) that starts at $2 or later with
# an rms above $3; fails, printing nothing, when there is none.
first_louder_than() {
  awk -v r="$2" -v l="$3" 'NR > 1 && $1 >= r && $2 > l { print $3; found = 1; exit }
    END { if (!found) { print "no window after " r " with rms above " l > "/dev/stderr"; exit 1 } }' "$1"
}

use_wave_backend() {
  printf '[general]\nchannels = mono\nsample-type = int16\nfrequency = 22050\n[wave]\nfile = %s\n' "$work/heard.wav" >"$work/alsoft.conf"
  export ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/alsoft.conf"
}

# Reads the written file; at least $1 seconds of it.
read_heard() {
  [ -s "$work/heard.wav" ] || fail "the wave backend wrote nothing"
  "$profile" "$work/heard.wav" 0.25 >"$work/profile.txt" || fail "the written audio cannot be read"
  local seconds
  e2e_measure seconds awk 'NR == 1 && $5 == "seconds" { print int($6) }' "$work/profile.txt"
  [ "$seconds" -ge "$1" ] || fail "only $seconds s of audio written"
}

# Louder and higher at headspeed: quiet windows start in [$1, $2] (the hold), the release follows $3,
# headspeed windows start in [$4, $5].
check_spool_up() {
  local quiet loud half first final
  e2e_measure quiet column_mean "$work/profile.txt" 2 "$1" "$2"
  e2e_measure loud column_mean "$work/profile.txt" 2 "$4" "$5"
  awk -v q="$quiet" -v l="$loud" 'BEGIN { exit !(l > 0.01 && l > 2 * q) }' ||
    fail "not louder at headspeed: rms $quiet in the hold, $loud at headspeed"
  # The first window after the hold that plays at half the final loudness or more: the rotor is
  # still slow there.
  half=$(awk -v l="$loud" 'BEGIN { print 0.5 * l }')
  e2e_measure first first_louder_than "$work/profile.txt" "$3" "$half"
  e2e_measure final column_mean "$work/profile.txt" 3 "$4" "$5"
  awk -v a="$first" -v b="$final" 'BEGIN { exit !(b > 1.25 * a) }' ||
    fail "dominant frequency did not rise: $first Hz at release, $final Hz at headspeed"
  echo "rms $quiet -> $loud, dominant $first Hz -> $final Hz"
}

case "$scenario" in
module_spool_up)
  use_wave_backend
  "$probe" "$(dirname "$program")" raw-700 3 11 >"$work/out.txt" 2>"$work/err.txt" || fail "the probe failed"
  read_heard 10
  check_spool_up 0.5 2.4 2.6 8 10
  ;;
spool_up)
  use_wave_backend
  start_program "$program"
  wait_for_output '^> Halvex Zemra over network: ' 60 || fail "the network radio did not start"
  e2e_start_logged "$work/client.txt" "$client" "$HALVEXAIR_RADIO_PORT" 4 22
  client_pid=$!
  wait "$client_pid" || { cat "$work/client.txt"; fail "the radio client failed"; }
  client_pid=
  stop_cleanly
  grep -aq '^OpenAL device not found!$' "$work/err.txt" && fail "no audio device through the wave backend"
  read_heard 21
  # The own model's sounds stay muted until the model is loaded.
  grep -aq '^ Shape: ' "$work/out.txt" || fail "the own model was not loaded"
  # The file starts when the device opens, just before the first frame; the radio connects once the
  # program listens, after that frame, and releases the hold 4 s later, so 2..3 s lies in the hold.
  # Until the hold arrives the governor may drive the rotor, which then plays about a third as loud
  # while it winds down in the hold: the hold's windows start late enough for the hold to have
  # arrived. At 20 frames per second on the CPU device the governor reaches headspeed about 5 s
  # after the release, so 17..19 s is at full headspeed.
  check_spool_up 2.0 3.0 3.5 17 19
  ;;
no_device)
  export ALSOFT_DRIVERS=no-such-backend ALSOFT_CONF=/dev/null
  start_program "$program"
  wait_for_output '^FPS: [0-9]' 60 || fail "no frames without an audio device"
  stop_cleanly
  grep -aqx 'OpenAL device not found!' "$work/err.txt" || fail "no \"OpenAL device not found!\" line"
  ;;
*)
  fail "unknown scenario $scenario"
  ;;
esac
echo "PASS: $scenario"
