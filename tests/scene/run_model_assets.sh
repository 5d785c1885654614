#!/usr/bin/env bash
# The own model's content failures in the real program on the CPU Vulkan device with validation on.
# Each scenario runs a copy of the program beside loose copies of the content (no data pack), with
# one thing broken. Usage: run_model_assets.sh <scenario> <halvex-air>
#   damaged_content  an undecodable texture and modelScale 0: the texture's line, frames, exit 0
#   missing_obj      the model's OBJ is gone: the loader's message, "Renderer init failed", exit -1,
#                    and the settings no longer name the model
#   missing_disc     rotor_disk.png is gone: "failed to load texture image: " + path, exit -1
set -u
scenario=$1
program=$2
runtime=$(dirname "$program")

. "$(dirname "$0")/../e2e/e2e_lib.sh"
e2e_fail_details() {
  echo "--- stdout"; grep -av '^line:' "$work/out.txt" | tail -40; echo "--- stderr"; head -c 4000 "$work/err.txt"
}
e2e_under_xvfb 800x600x24 "$@"
e2e_workdir model
mkdir -p "$work/prog"

cp "$program" "$work/prog/halvex-air"
for sub in misc model skybox shaders; do cp -r "$runtime/$sub" "$work/prog/" || fail "no $sub beside the program"; done
model="$work/prog/model/vortex-nitro"
e2e_settings 'language en\nairfield base\nmodel vortex-nitro\n'

case "$scenario" in
damaged_content)
  printf 'not a picture' > "$model/canopy_vortex_nitro.png"
  sed -i 's/^modelScale .*/modelScale 0/' "$model/model.cfg"
  start_program "$work/prog/halvex-air"
  deadline=$((SECONDS + 40))
  until [ "$(grep -ac '^FPS: [0-9]' "$work/out.txt" 2>/dev/null)" -ge 2 ]; do
    kill -0 $pid 2>/dev/null || fail "the program ended"
    [ $SECONDS -lt $deadline ] || { kill -KILL $pid; fail "no frames within 40 s"; }
    sleep 0.3
  done
  kill -TERM $pid
  wait $pid
  code=$?
  [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
  grep -aqxF "failed to load texture image: ./model/vortex-nitro/canopy_vortex_nitro.png" "$work/err.txt" ||
    fail "no message for the damaged texture"
  no_validation_messages
  ;;
missing_obj|missing_disc)
  if [ "$scenario" = missing_obj ]; then
    rm "$model/vortex_nitro.obj"
    message="Cannot open file [./model/vortex-nitro/vortex_nitro.obj]"
  else
    rm "$model/rotor_disk.png"
    message="failed to load texture image: ./model/vortex-nitro/rotor_disk.png"
  fi
  (cd / && timeout -s KILL 40 "$work/prog/halvex-air" >"$work/out.txt" 2>"$work/err.txt")
  code=$?
  [ "$code" = 255 ] || fail "exit code $code, not -1"
  grep -aqxF -- "$message" "$work/err.txt" || fail "no line \"$message\""
  grep -aqxF "Renderer init failed" "$work/err.txt" || fail "no \"Renderer init failed\""
  if [ "$scenario" = missing_obj ] && grep -aq '^model ' "$settings_dir/halvex-air.cfg"; then
    fail "the settings still name the model that cannot be loaded"
  fi
  no_validation_messages
  ;;
*)
  echo "unknown scenario $scenario"
  exit 2
  ;;
esac
echo "PASS: $scenario"
