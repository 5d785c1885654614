#!/usr/bin/env bash
# Frame rate of the scene on Mesa's CPU Vulkan device (lavapipe) under Xvfb at 1280 x 720: the
# program runs for a while on each photo airfield with each model; from its "FPS: %d" lines (the
# first one is dropped, it covers the start) the median and the 5th percentile are printed, and the
# time from start to the first scene frame (the first frame-rate line comes one second after the
# frame loop starts, so that second is taken off).
# Usage: bench/scene_fps.sh <halvex-air> [seconds per run, default 20] [extra settings line]
# (for example "graphics 0" for the Low graphics level). Validation is off; the sound uses the null
# device. Run it on an otherwise idle machine. HALVEX_BENCH_AIRFIELDS and HALVEX_BENCH_MODELS narrow
# the runs to a space-separated list each.
set -u
program=${1:?usage: scene_fps.sh <halvex-air> [seconds]}
seconds=${2:-20}
extra=${3:-}
if [ "${HALVEX_BENCH_INNER:-}" != 1 ]; then
  HALVEX_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi

work=$(mktemp -d /tmp/halvex-fps-XXXXXX)
trap 'rm -rf "$work"' EXIT
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export VK_ICD_FILENAMES=${VK_ICD_FILENAMES:-/usr/share/vulkan/icd.d/lvp_icd.x86_64.json}
unset HALVEXAIR_VALIDATE ZEMRA_HOLD ZEMRA_RESCUE ZEMRA_MODE

printf '%-6s %-13s %8s %8s %14s\n' airfield model median p5 first-frame-s
for airfield in ${HALVEX_BENCH_AIRFIELDS:-base snow road}; do
  for model in ${HALVEX_BENCH_MODELS:-raw-700 vortex-nitro vortex-580 il-700}; do
    rm -rf "$work/home"
    mkdir -p "$work/home/.config/halvex-air"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
    printf 'airfield %s\nmodel %s\nlanguage en\n%s\n' "$airfield" "$model" "$extra" >"$XDG_CONFIG_HOME/halvex-air/halvex-air.cfg"
    start=$(date +%s.%N)
    "$program" >"$work/out.txt" 2>"$work/err.txt" &
    pid=$!
    first=""
    deadline=$(( $(date +%s) + seconds + 60 ))
    while [ -z "$first" ] && [ "$(date +%s)" -lt $deadline ] && kill -0 $pid 2>/dev/null; do
      if grep -aq '^FPS: ' "$work/out.txt"; then first=$(date +%s.%N); fi
      sleep 0.02
    done
    sleep "$seconds"
    kill -TERM $pid 2>/dev/null
    wait $pid 2>/dev/null
    if [ -z "$first" ]; then
      printf '%-6s %-13s %8s %8s %14s\n' "$airfield" "$model" - - "no scene"
      continue
    fi
    grep -a '^FPS: ' "$work/out.txt" | tail -n +2 | sed 's/^FPS: //' | sort -n >"$work/fps.txt"
    n=$(wc -l <"$work/fps.txt")
    if [ "$n" -eq 0 ]; then median=-; p5=-; else
      median=$(sed -n "$(( (n + 1) / 2 ))p" "$work/fps.txt")
      p5=$(sed -n "$(( n * 5 / 100 + 1 ))p" "$work/fps.txt")
    fi
    firstFrame=$(awk -v a="$first" -v b="$start" 'BEGIN { printf "%.2f", a - b - 1 }')
    printf '%-6s %-13s %8s %8s %14s\n' "$airfield" "$model" "$median" "$p5" "$firstFrame"
  done
done
