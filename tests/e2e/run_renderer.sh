#!/usr/bin/env bash
# The renderer on Mesa's CPU Vulkan device under Xvfb, with validation on: any line of the validation
# messenger fails a scenario. Each scenario runs the program (or the round-trip program) from a folder
# of its own holding the compiled shaders and a test picture as misc/intro_pc.png.
# Usage: run_renderer.sh <scenario> <halvex-air> <render_tool> <render_roundtrip> <compiled shader dir>
#   loading_screen  a picture (the loading screen, then the scene) is on the X screen (read from Xvfb's
#                   screen file) within 20 s of the first frame-rate line, then SIGTERM: exit 0; shown
#                   through the window's own pixel buffer (this device's way) and through a Vulkan swap
#                   chain (HALVEXAIR_SWAPCHAIN), each run's console line naming its way
#   roundtrip       uploads read back through the resource helpers, a window resize, teardown; with the
#                   device's default graphics level and with a chosen one (antialiasing off), through the
#                   swap chain too (each run's console line naming its way), and without validation
#                   where no layer can be found
#   bad_input       missing or damaged picture or shader, or no validation layer: the message,
#                   "Renderer init failed", exit -1
#   no_gpu          a Vulkan driver without its GPU: "failed to find GPUs with Vulkan support!", exit -1
#   damaged_model   the chosen model's rotor disc picture damaged, its OBJ without a face, or a path as
#                   its id: the program says why and starts on the default model, forgetting the
#                   choice; the default's picture damaged or its OBJ without a face: no start
set -u
scenario=$1
program=$2
tool=$3
roundtrip=$4
shaders=$5

. "$(dirname "$0")/e2e_lib.sh"

if [ "${HALVEX_E2E_INNER:-}" != 1 ]; then
  fbdir=$(mktemp -d /tmp/halvex-fb-XXXXXX)
  HALVEX_E2E_INNER=1 HALVEX_FBDIR=$fbdir xvfb-run -a -s "-screen 0 800x600x24 -fbdir $fbdir" bash "$0" "$@"
  code=$?
  rm -rf "$fbdir"
  exit $code
fi

e2e_workdir render
mkdir -p "$work/prog/misc" "$work/prog/shaders/Compiled"

# A copy of the program reads the content placed beside the copy (and no data pack): the models,
# airfields and pictures the scene needs, every compiled shader, and a test picture for the loading
# screen.
cp "$program" "$work/prog/halvex-air"
cp "$shaders"/*.vspv "$shaders"/*.fspv "$work/prog/shaders/Compiled/" || fail "no compiled shaders in $shaders"
runtime=$(dirname "$program")
for d in model skybox misc; do
  [ -d "$runtime/$d" ] && cp -r "$runtime/$d" "$work/prog/"
done
"$tool" write-png "$work/prog/misc/intro_pc.png" 640 400 || fail "could not write the test picture"

# Runs the program to its end (at most 30 s); sets $code.
run_to_end() {
  (cd / && timeout -s KILL 30 "$work/prog/halvex-air" >"$work/out.txt" 2>"$work/err.txt")
  code=$?
  [ "$code" != 137 ] || fail "$1: no end within 30 s"
}

# Expects a failed start-up with the exact message line, then "Renderer init failed", exit -1.
expect_init_failure() {
  local name=$1 message=$2
  run_to_end "$name"
  [ "$code" = 255 ] || fail "$name: exit code $code, not -1"
  grep -aqxF -- "$message" "$work/err.txt" || fail "$name: no line \"$message\""
  [ "$(grep -aA1 -xF -- "$message" "$work/err.txt" | tail -1)" = "Renderer init failed" ] ||
    fail "$name: \"Renderer init failed\" does not follow the message"
  if grep -aq '^FPS:' "$work/out.txt"; then fail "$name: frames ran"; fi
}

case "$scenario" in
loading_screen)
  for present in window swapchain; do
    swap=()
    [ $present = window ] || swap=(HALVEXAIR_SWAPCHAIN=1)
    # The X server clears the last run's window once it has seen that client go, which may be after
    # the script has seen the process end.
    deadline=$((SECONDS + 10))
    while "$tool" check-screen "$HALVEX_FBDIR/Xvfb_screen0" 0.5 >/dev/null 2>&1; do
      [ $SECONDS -lt $deadline ] || fail "$present: the screen is not black before the start"
      sleep 0.2
    done
    start_program_in / env "${swap[@]}" "$work/prog/halvex-air"
    deadline=$((SECONDS + 40))
    until grep -aq '^FPS: [0-9]' "$work/out.txt" 2>/dev/null; do
      kill -0 $pid 2>/dev/null || fail "$present: the program ended before its first frame-rate line"
      [ $SECONDS -lt $deadline ] || { kill -KILL $pid; fail "$present: no frame-rate line within 40 s"; }
      sleep 0.2
    done
    # The first frames may still be on their way to the X server when the line is written (a busy
    # machine): the screen is read again until it shows a picture, for at most 20 s.
    deadline=$((SECONDS + 20))
    while :; do
      "$tool" check-screen "$HALVEX_FBDIR/Xvfb_screen0" 0.5 >"$work/screen.txt" 2>&1
      screen=$?
      [ $screen != 0 ] && [ $SECONDS -lt $deadline ] && kill -0 $pid 2>/dev/null || break
      sleep 0.2
    done
    stop_program
    cat "$work/screen.txt"
    [ $screen = 0 ] || fail "$present: the centre of the screen is black: no loading screen"
    [ "$code" = 0 ] || fail "$present: exit code $code after SIGTERM"
    grep -aqE '^> GPU: .+ \(type [0-9]+, [0-9]+ MB\)$' "$work/out.txt" || fail "no GPU line"
    grep -aqE '^> GPU in use: .+ \((automatic|chosen in App > Graphics)\)$' "$work/out.txt" ||
      fail "no GPU-in-use line"
    e2e_frames_shown $present "$present"
    no_validation_messages
  done
  ;;
roundtrip)
  # The default level on a CPU device is single-sample too (every sample is shaded on the processor).
  for run in default:window single-sample:window single-sample:swapchain; do
    mode=${run%:*}
    swap=()
    [ ${run#*:} = window ] || swap=(HALVEXAIR_SWAPCHAIN=1)
    level=()
    [ $mode = default ] || level=("$mode")
    (cd "$work/prog" && env "${swap[@]}" timeout -s KILL 50 "$roundtrip" "${level[@]}" >"$work/out.txt" 2>"$work/err.txt")
    code=$?
    [ "$code" = 0 ] || fail "$mode round trip exit code $code"
    grep -aqx 'roundtrip: PASS' "$work/out.txt" || fail "$mode round trip did not pass"
    grep -aqxF 'failed to load texture image: ./misc/no-such-picture.png' "$work/err.txt" ||
      fail "$mode: no message for the missing picture"
    e2e_frames_shown ${run#*:} "$run"
    no_validation_messages
  done
  # A chosen graphics level keeps the lighter default away.
  if grep -aq '^> Graphics: ' "$work/out.txt"; then fail "single-sample: the lighter default was applied"; fi
  # Without the variable no layer is asked for, so a machine without it starts.
  mkdir -p "$work/no-layers"
  (cd "$work/prog" && env -u HALVEXAIR_VALIDATE VK_LAYER_PATH="$work/no-layers" timeout -s KILL 50 "$roundtrip" \
     >"$work/out.txt" 2>"$work/err.txt")
  code=$?
  [ "$code" = 0 ] || fail "round trip without validation: exit code $code"
  grep -aqx 'roundtrip: PASS' "$work/out.txt" || fail "round trip without validation did not pass"
  ;;
bad_input)
  mv "$work/prog/misc/intro_pc.png" "$work/intro.png"
  expect_init_failure "missing picture" "failed to load texture image: ./misc/intro_pc.png"
  no_validation_messages
  head -c 4096 /dev/urandom >"$work/prog/misc/intro_pc.png"
  expect_init_failure "damaged picture" "failed to load texture image: ./misc/intro_pc.png"
  no_validation_messages
  printf '\211PNG\r\n\032\n' >"$work/prog/misc/intro_pc.png"
  expect_init_failure "cut-off picture" "failed to load texture image: ./misc/intro_pc.png"
  no_validation_messages
  mv "$work/intro.png" "$work/prog/misc/intro_pc.png"
  mv "$work/prog/shaders/Compiled/ui.vspv" "$work/ui.vspv"
  expect_init_failure "missing shader" "failed to open file: .//shaders/Compiled/ui.vspv"
  no_validation_messages
  head -c 4096 /dev/urandom >"$work/prog/shaders/Compiled/ui.vspv"
  expect_init_failure "damaged shader" "failed to create shader module!"
  no_validation_messages
  head -c 6 "$work/ui.vspv" >"$work/prog/shaders/Compiled/ui.vspv"
  expect_init_failure "cut-off shader" "failed to create shader module!"
  no_validation_messages
  mv "$work/ui.vspv" "$work/prog/shaders/Compiled/ui.vspv"
  # Validation asked for, but the layer cannot be found.
  mkdir -p "$work/no-layers"
  VK_LAYER_PATH=$work/no-layers expect_init_failure "no validation layer" "validation layers requested, but not available!"
  # The variable's presence counts, whatever its value.
  HALVEXAIR_VALIDATE= VK_LAYER_PATH=$work/no-layers expect_init_failure "no validation layer, empty variable" \
    "validation layers requested, but not available!"
  ;;
damaged_model)
  # Each run chooses a model that cannot fly: the start goes on with the default model (its OBJ's
  # "engine" shape, which the other models do not have), says why and forgets the choice.
  expect_default_model() {
    local name=$1 chosen=$2 reason=$3
    e2e_settings 'model %s\n' "$chosen"
    start_program_in / "$work/prog/halvex-air"
    wait_for_output '^FPS: [0-9]' 60 ||
      { kill -KILL $pid 2>/dev/null; fail "$name: no frame-rate line: the start failed"; }
    stop_program
    [ "$code" = 0 ] || fail "$name: exit code $code after SIGTERM"
    grep -aqxF "Model $chosen could not be loaded ($reason): flying vortex-nitro instead" "$work/err.txt" ||
      fail "$name: no line saying why the default model flies"
    grep -aqxF "> Model $chosen failed to load, flying vortex-nitro" "$work/out.txt" || fail "$name: no console line"
    grep -aqxF ' Shape: engine' "$work/out.txt" || fail "$name: the default model is not the one loaded"
    if grep -aq '^model ' "$settings_dir/halvex-air.cfg"; then fail "$name: the damaged model is still the setting"; fi
    no_validation_messages "$name"
  }
  head -c 4096 /dev/urandom >"$work/prog/model/raw-700/rotor_disk.png"
  expect_default_model "damaged disc" raw-700 "failed to load texture image: ./model/raw-700/rotor_disk.png"
  # A path as the id reaches a model's folder (or any other): it is never taken as one.
  expect_default_model "path as id" ../model/raw-700 "not a model folder name"
  : >"$work/prog/model/il-700/il700.obj"
  expect_default_model "empty OBJ" il-700 "No faces in file [./model/il-700/il700.obj]"
  # Noise without the letters of the face, line and point keywords: random bytes may otherwise hold a
  # face line the OBJ reader refuses as malformed, a different failure from the one checked here.
  head -c 8192 /dev/urandom | tr -d 'flp' >"$work/prog/model/vortex-nitro/vortex_nitro.obj"
  e2e_settings 'model il-700\n'
  expect_init_failure "default OBJ without a face" "No faces in file [./model/vortex-nitro/vortex_nitro.obj]"
  no_validation_messages "default OBJ without a face"
  printf '\211PNG\r\n\032\n' >"$work/prog/model/vortex-nitro/rotor_disk.png"
  cp "$runtime/model/vortex-nitro/vortex_nitro.obj" "$work/prog/model/vortex-nitro/"
  e2e_settings 'model raw-700\n'
  expect_init_failure "damaged default model" "failed to load texture image: ./model/vortex-nitro/rotor_disk.png"
  no_validation_messages "damaged default model"
  ;;
no_gpu)
  # Mesa's Intel driver on a machine without an Intel GPU: a driver that lists no device.
  icd=/usr/share/vulkan/icd.d/intel_icd.x86_64.json
  if [ ! -f "$icd" ] || ls /dev/dri/renderD* >/dev/null 2>&1; then echo "SKIP: no driver without a GPU here"; exit 77; fi
  VK_ICD_FILENAMES=$icd expect_init_failure "no GPU" "failed to find GPUs with Vulkan support!"
  # The loader's own complaint about the missing GPU is the only message allowed.
  if grep -a '^validation layer: ' "$work/err.txt" | grep -avq 'Failed to detect any valid GPUs'; then
    fail "validation messages"
  fi
  # No driver at all: the Vulkan window itself cannot be made; a clear message, exit -1, promptly.
  VK_ICD_FILENAMES=$work/no-such-driver.json run_to_end "no driver"
  [ "$code" = 255 ] || fail "no driver: exit code $code, not -1"
  grep -aqE '^(Vulkan window failed: .+|Renderer init failed)$' "$work/err.txt" || fail "no driver: no failure message"
  ;;
*)
  fail "unknown scenario $scenario"
  ;;
esac
echo "PASS: $scenario"
