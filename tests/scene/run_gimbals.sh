#!/usr/bin/env bash
# The stick gimbals and the rotor-wash dust in the real program under Xvfb with validation on: a
# network radio spools the nitro model up on the ground (dust, exhaust smoke and its plume mask) with
# the collective deflected, F10 writes a screenshot.
# The gimbal mesh must load; any validation message fails. With HALVEX_KEEP_SHOTS naming a folder the
# screenshot is copied there for looking at.
# Usage: run_gimbals.sh <halvex-air> <sound_radio_client>
set -u
program=$1
client=$2

. "$(dirname "$0")/../e2e/e2e_lib.sh"
E2E_FAIL_TAIL=30
e2e_under_xvfb 1280x720x24 "$@"
e2e_workdir gimbals kill
# Stick mode 2 and mode 3 as a further gimbal pair: two slots.
e2e_settings 'model vortex-nitro\nlanguage en\nsim_over_wifi 1\nstick_mode 2\nhold_switch 0\nshow_stick_gimbals 1\ngimbal_other_modes 8\n'

start_program "$program"
wait_for_output '^FPS: [0-9]' 90 || fail "no scene frames within 90 s"
if wait_for_output '^> Halvex Zemra over network: ' 30; then
  "$client" "$HALVEXAIR_RADIO_PORT" 2 40 >"$work/client.txt" 2>&1 &
  client_pid=$!
  sleep "${HALVEX_SPOOL_SECONDS:-14}"
else
  echo "note: no network radio; screenshot without spool-up"
fi
focus_window
e2e_screenshot gimbals 2 30
kill -TERM $pid
wait $pid
code=$?
pid=
[ "$code" = 0 ] || fail "exit code $code after SIGTERM"
[ -f "$shot" ] || fail "no file $shot"
[ -n "${HALVEX_KEEP_SHOTS:-}" ] && cp "$shot" "$HALVEX_KEEP_SHOTS/"
grep -aq 'stick gimbal HUD will be blank' "$work/err.txt" && fail "the gimbal mesh did not load"
no_validation_messages
echo "PASS: gimbals"
