#!/usr/bin/env bash
# The scene on Mesa's CPU Vulkan device under Xvfb, with validation on: any line of the validation
# messenger fails a scenario. The program and the scene driver run on the built content (the
# program's folder).
# Usage: run_scene.sh <scenario> <halvex-air> <render_tool> <scene_roundtrip>
#   models  each model on the photo airfield "base": the scene is reached, F10 (sent with xdotool)
#           writes a PNG of the scene without the user interface and the gimbals that shows the
#           helicopter (not one colour, not the loading screen), SIGTERM ends the program with exit 0
#   reload  the scene driver: a model change and an airfield change through the reload handshake
#           keep drawing, a model that cannot fly (no face in its OBJ, a path as its id) and a sky
#           that cannot be loaded keep the old ones; its screenshots show the lifted helicopter
#           against the sky (measured against the same view without it)
#   gpu     the program on the path of a pilot with a GPU (the preload after the programs reports the
#           CPU device as an integrated GPU) on "base": it says so, shows its frames through the swap
#           chain, F10 writes a PNG that shows the helicopter, SIGTERM ends it with exit 0
# Usage: run_scene.sh gpu <halvex-air> <render_tool> <scene_roundtrip> <integrated-GPU preload>
set -u
scenario=$1
program=$2
tool=$3
driver=$4
preload=${5:-}
runtime=$(dirname "$program")

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
e2e_under_xvfb 1280x720x24 "$@"
e2e_workdir scene kill

# A fresh home with a settings file naming the airfield and the model.
fresh_home() {
  rm -rf "$work/home"
  e2e_settings 'airfield %s\nmodel %s\nlanguage en\n' "$1" "$2"
}

case "$scenario" in
models)
  # The scene alone: the radio card of a run without a radio covers the helicopter, and the card,
  # the heads-up display and the stick gimbals would pass for it in the picture.
  export RPSKIP_UI=1 RPSKIP_GIMBAL=1
  for model in raw-700 vortex-nitro vortex-580 il-700; do
    fresh_home base "$model"
    start_program "$program"
    wait_for_output '^FPS: [0-9]' 60 || { kill -KILL $pid 2>/dev/null; fail "$model: no scene frames within 60 s"; }
    grep -aq "^ Shape: " "$work/out.txt" || fail "$model: no model shapes loaded"
    focus_window
    e2e_screenshot "$model" 2 15
    kill -TERM $pid
    wait $pid
    code=$?
    [ "$code" = 0 ] || fail "$model: exit code $code after SIGTERM"
    "$tool" check-scene "$shot" "$runtime/misc/intro_pc.png" || fail "$model: the screenshot shows no helicopter"
    no_validation_messages "$model"
    echo "$model: scene reached, screenshot checked"
  done
  ;;
gpu)
  # The scene alone, as for the models; the level is the program's default for a GPU that is not a
  # dedicated one (4x multisampling here).
  export RPSKIP_UI=1 RPSKIP_GIMBAL=1
  fresh_home base vortex-nitro
  start_program env LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}" "$program"
  wait_for_output '^FPS: [0-9]' 90 || { kill -KILL $pid 2>/dev/null; fail "gpu: no scene frames within 90 s"; }
  focus_window
  e2e_screenshot gpu 2 30
  stop_program
  [ "$code" = 0 ] || fail "gpu: exit code $code after SIGTERM"
  grep -aqE '^> GPU: .+ \(type 1, [0-9]+ MB\)$' "$work/out.txt" || fail "gpu: the device is not an integrated GPU"
  grep -aqxF '> Graphics: not a dedicated GPU and no level chosen yet - Lighter terrain on by default' \
    "$work/out.txt" || fail "gpu: not the default level of a GPU that is not a dedicated one"
  if grep -aq '^> Graphics: a CPU device' "$work/out.txt"; then fail "gpu: the CPU device's defaults were taken"; fi
  e2e_frames_shown gpu gpu
  "$tool" check-scene "$shot" "$runtime/misc/intro_pc.png" || fail "gpu: the screenshot shows no helicopter"
  no_validation_messages gpu
  echo "gpu: scene reached through the swap chain, screenshot checked"
  ;;
reload)
  fresh_home base vortex-nitro
  # Loose copies of the content (no data pack) with one more model, "flat", whose OBJ is empty.
  mkdir -p "$work/prog"
  for d in model skybox misc shaders; do cp -r "$runtime/$d" "$work/prog/" || fail "no $d beside the program"; done
  cp -r "$work/prog/model/vortex-580" "$work/prog/model/flat"
  : >"$work/prog/model/flat/vortex580.obj"
  # The scene alone: the radio card of a run without a radio would dim the pictures.
  (cd "$work/prog" && RPSKIP_UI=1 timeout -s KILL 240 "$driver" raw-700 snow flat >"$work/out.txt" 2>"$work/err.txt")
  code=$?
  grep -a -v '^ Shape: \|^line: \|^D): ' "$work/out.txt"
  [ "$code" = 0 ] || fail "scene driver exit code $code"
  grep -aqx 'scene: PASS' "$work/out.txt" || fail "the scene driver did not pass"
  grep -aqxF "loadModel: model 'flat' could not be loaded: No faces in file [./model/flat/vortex580.obj]" \
    "$work/err.txt" || fail "no line saying why the model without faces is not flown"
  for bad in flat ../model/vortex-nitro; do
    grep -aqxF "> Model $bad failed to load, keeping raw-700" "$work/out.txt" || fail "no console line for $bad"
  done
  grep -aqF 'Cubemap: failed to load ./skybox/no-such-airfield_pc/right.jpg' "$work/err.txt" ||
    fail "no message for the sky that cannot be loaded"
  shots=$(grep -a '^shot: ' "$work/out.txt" | sed 's/^shot: //')
  [ "$(printf '%s\n' "$shots" | grep -c .)" = 3 ] || fail "not three screenshots"
  while IFS=$'\t' read -r shot background; do
    "$tool" check-scene "$shot" "$runtime/misc/intro_pc.png" "$background" ||
      fail "screenshot $shot shows no helicopter against the sky"
  done <<<"$shots"
  no_validation_messages "scene driver"
  ;;
*)
  fail "unknown scenario $scenario"
  ;;
esac
echo "PASS: $scenario"
