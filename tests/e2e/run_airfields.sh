#!/usr/bin/env bash
# Generated airfields on Mesa's CPU Vulkan device under Xvfb, with validation on: any line of the
# validation messenger fails a run. The airfield driver looks around beach and lake (land, sky and
# water by screen region), bakes the beach into its sky box with pre-rendered terrain, and switches
# beach -> photo airfield -> valley through the reload handshake; the program itself reaches the
# scene on valley and ends cleanly. With "wind" after the programs, only the wind's fade in the grass
# of valley is shown instead; with a graphics level (low, medium, high, or simple: the CPU device's
# default with simple lighting), the driver visits all six airfields at that level through the
# reload handshake and looks at each.
# Usage: run_airfields.sh <halvex-air> <airfield_roundtrip> [wind | low | medium | high | simple]
set -u
program=$1
driver=$2
only=${3:-}
runtime=$(dirname "$program")

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
e2e_under_xvfb 1280x720x24 "$@"
e2e_workdir airfields

# Runs the driver on a fresh home whose settings name the airfield and the extra lines.
drive() {
  local label=$1 airfield=$2 extra=$3
  shift 3
  rm -rf "$work/home"
  e2e_settings 'airfield %s\nmodel raw-700\nlanguage en\n%b' "$airfield" "$extra"
  (cd "$runtime" && RPSKIP_UI=1 timeout -s KILL 150 "$driver" "$@" >"$work/out.txt" 2>"$work/err.txt")
  code=$?
  grep -a '^shot: \|: top \|^FAIL\|^Terrain: \| a frame \|^level \| differs from ' "$work/out.txt"
  [ "$code" = 0 ] || fail "$label: driver exit code $code"
  grep -aqx 'airfields: PASS' "$work/out.txt" || fail "$label: the driver did not pass"
  no_validation_messages "$label"
  echo "$label: passed"
}

if [ "$only" = wind ]; then
  drive "wind fade" valley 'graphics 2\n' wind  # High: the grass is drawn
  echo "PASS: airfields wind"
  exit 0
fi

# One level, every airfield: each level starts on another one, and its reloads go back and forth
# between photo and generated airfields.
tour=()
case "$only" in
low) level='graphics 0\n' tour=(road beach snow lake base valley) ;;
medium) level='graphics 1\n' tour=(lake base road valley snow beach) ;;
high) level='graphics 2\n' tour=(beach snow valley base lake road) ;;
simple)
  level='graphics 3\ngraphics_user 1,1024,0,1,8192,0,1,0,4096,1,1,3000,0\n'
  tour=(valley road beach snow base lake)
  ;;
esac
if [ ${#tour[@]} -gt 0 ]; then
  drive "$only" "${tour[0]}" "$level" tour "$only" "${tour[@]}"
  [ "$(grep -ac '^shot: ' "$work/out.txt")" = ${#tour[@]} ] || fail "$only: not a picture of each airfield"
  echo "PASS: airfields at the level $only"
  exit 0
fi

# The High preset with pre-rendered terrain (graphics_user field order).
baked='graphics 3\ngraphics_user 64,2048,0,0,8192,0,0,1,4096,1,1,3000,0\n'
drive "beach" beach '' views
drive "lake" lake '' views
drive "beach baked" beach "$baked" baked
grep -aq '^Terrain: baked into a 1536x1536 cubemap' "$work/out.txt" || fail "beach baked: no bake line"
drive "switch" beach '' switch base valley

# The program itself on the valley: the scene is reached, SIGTERM ends it with exit 0.
rm -rf "$work/home"
e2e_settings 'airfield valley\nmodel raw-700\nlanguage en\n'
start_program "$program"
wait_for_output '^FPS: [0-9]' 60 || { kill -KILL $pid 2>/dev/null; fail "valley: no scene frames within 60 s"; }
kill -TERM $pid
wait $pid
code=$?
[ "$code" = 0 ] || fail "valley: exit code $code after SIGTERM"
no_validation_messages "valley program"
echo "PASS: airfields"
