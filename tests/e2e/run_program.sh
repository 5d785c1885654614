#!/usr/bin/env bash
# Runs the real program the way a user would, from outside, and checks what it prints and how it
# ends. Usage: run_program.sh <scenario> <path of halvex-air> <mp_shot_tool>
#   start_and_quit  start under Xvfb, run frames, SIGTERM: orderly shutdown, exit 0
#   bad_input       garbage settings file and model.cfg next to a copy of the program: defaults, runs, exit 0
#   radio_link      network radio enabled: its worker starts and is joined at shutdown, exit 0
#   no_display      no X server at all: a clear message and a non-zero exit, promptly
#   damaged_content a loose content tree with a cut font and a German line with extra conversions:
#                   the built-in font and the English line stand in, each said once; frames go on
#                   with the frame-rate box and its text drawn; exit 0
set -u
scenario=$1
program=$2
shot_tool=$3

. "$(dirname "$0")/e2e_lib.sh"

# Under Xvfb the scenario runs again inside the virtual display.
[ "$scenario" = no_display ] || e2e_under_xvfb "" "$@"

e2e_workdir e2e

check_common_run() {
  wait_for_output '^FPS: [0-9]' 60 || fail "no frame-rate line within 60 s"
  stop_program
  [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
  grep -aq '^Desktop resolution: [0-9]*x[0-9]*$' "$work/out.txt" || fail "no desktop resolution line"
  # Start-up reads the settings, model.cfg, then the settings again, before the first frame.
  local order
  order=$(grep -aE '^(Loading|Loading model data|FPS: [0-9]+)$' "$work/out.txt" | sed 's/^FPS: .*/FPS/' | uniq | head -4 | tr '\n' ' ')
  [ "$order" = "Loading Loading model data Loading FPS " ] || fail "start-up lines out of order: $order"
  grep -aq '^No joystick found!$' "$work/err.txt" || grep -aq '^> Using Joystick: ' "$work/out.txt" ||
    fail "neither a joystick nor the message that none was found"
  if grep -aqiE 'validation|VUID' "$work/err.txt"; then fail "validation messages"; fi
}

# Waits up to $4 seconds until the program has printed $3 lines matching the pattern $1 after its first
# line matching the pattern $2 (extended regular expressions); lines before that one do not count.
wait_for_output_count_after() {
  local deadline=$((SECONDS + $4))
  while [ "$(awk -v p="$1" -v q="$2" 'seen && $0 ~ p { n++ } !seen && $0 ~ q { seen = 1 } END { print n + 0 }' \
              "$work/out.txt" 2>/dev/null)" -lt "$3" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep "$E2E_POLL"
  done
}

case "$scenario" in
start_and_quit)
  start_program "$program"
  check_common_run
  ;;
bad_input)
  # The program runs in its own folder, so a copy of it reads the content placed beside the copy.
  mkdir -p "$work/prog/model/vortex-nitro" "$settings_dir"
  cp "$program" "$work/prog/halvex-air"
  # The renderer needs its compiled shaders, pictures, models and airfields beside the copy: loose
  # files only (no pack), so the damaged model.cfg below is the one read. Garbage and a key without
  # a value come after the model's own lines, so the model still names its OBJ.
  for d in shaders misc model skybox; do
    if [ -d "$(dirname "$program")/$d" ]; then cp -r "$(dirname "$program")/$d" "$work/prog/"; fi
  done
  cfg="$work/prog/model/vortex-nitro/model.cfg"
  { cat "$cfg" 2>/dev/null; head -c 4096 /dev/urandom; printf '\ntype heli\nmass\n'; } >"$work/cfg.tmp"
  mv "$work/cfg.tmp" "$cfg"
  { head -c 4096 /dev/urandom; printf '\nfps_cap banana\nstick_mode\ngraphics_user 1,2,3\nhold_switch 99999999999999\n'; } >"$settings_dir/halvex-air.cfg"
  start_program_in / "$work/prog/halvex-air"
  check_common_run
  # The reader echoes each line it takes: the damaged file is the one read.
  grep -aqxF 'line: fps_cap - banana' "$work/out.txt" || fail "the damaged settings file was not read"
  ;;
damaged_content)
  mkdir -p "$work/prog" "$settings_dir" "$HOME/Desktop"
  cp "$program" "$work/prog/halvex-air"
  for d in shaders misc model skybox; do
    if [ -d "$(dirname "$program")/$d" ]; then cp -r "$(dirname "$program")/$d" "$work/prog/"; fi
  done
  [ -f "$work/prog/misc/font.ttf" ] && [ -f "$work/prog/misc/lang/de.txt" ] || fail "no loose font or German file"
  head -c 5000 "$(dirname "$program")/misc/font.ttf" >"$work/prog/misc/font.ttf"
  sed -i 's/^%d FPS = %d FPS$/%d FPS = %d FPS %n%n%n/' "$work/prog/misc/lang/de.txt"
  grep -q '^%d FPS = %d FPS %n%n%n$' "$work/prog/misc/lang/de.txt" || fail "no frame-rate line to damage"
  # The frame-rate box draws the line every frame; the advice would use it after 20 s.
  e2e_settings 'language de\nshow_fps 1\n'
  start_program_in / "$work/prog/halvex-air"
  wait_for_output '^misc/font.ttf is damaged: the built-in font is used$' 60 || fail "no word of the damaged font"
  dropped='^misc/lang/de.txt: the translation of "%d FPS" is not used'
  wait_for_output "$dropped" 60 || fail "no word of the dropped translation"
  # A frame-rate line a second, counted from the word of the dropped line: frames go on being drawn
  # with the box's line in them.
  wait_for_output_count_after '^FPS: [0-9]' "$dropped" 4 30 ||
    fail "the frames stopped once the translation was dropped"
  xdotool search --sync --name 'Halvex Air' windowfocus --sync >/dev/null 2>&1
  e2e_screenshot damaged_content 3 10
  # The frame-rate box in the top right corner of the 1280 x 1024 window: its dark fill (14 18 28 at
  # 170/255) between its rounded ends, and the white letters (at 235/255) of "FPS", which ends the
  # right-aligned text whatever the rate's digits; each counted as the pixels its colour makes over any
  # sky (the box is translucent).
  e2e_count_over fill "$shot" 1205 48 1254 76 0.0549 0.0706 0.1098 0.6667
  e2e_count_over letters "$shot" 1218 50 1262 74 1 1 1 0.9216
  echo "frame-rate box: $fill dark pixels, $letters letter pixels"
  [ "$fill" -gt 700 ] && [ "$letters" -gt 40 ] ||
    fail "no frame-rate box with its text: $fill of 1372 box pixels dark, $letters letter pixels (about 80 in FPS)"
  check_common_run
  # Counted once the run is over, so that a word said again in a later frame shows.
  [ "$(grep -ac 'the translation of ' "$work/out.txt")" = 1 ] ||
    fail "other translations were dropped, or the dropped one was said again"
  ;;
radio_link)
  e2e_settings 'sim_over_wifi 1\nfps_cap 60\n'
  start_program "$program"
  wait_for_output '^> Halvex Zemra over network: ' 60 || fail "the network radio did not start"
  check_common_run
  ;;
no_display)
  unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
  start_program "$program"
  wait_for_exit 20 || fail "still running without a display after 20 s"
  [ "$code" != 0 ] || fail "exit code 0 without a display"
  # Depending on the video drivers SDL has, either the library or the Vulkan window cannot start.
  grep -aqE '^(SDL init failed|Vulkan window failed: .+)$' "$work/err.txt" || fail "no start-up failure message"
  if grep -aq '^FPS:' "$work/out.txt"; then fail "frames ran without a display"; fi
  ;;
*)
  fail "unknown scenario $scenario"
  ;;
esac
echo "PASS: $scenario"
