#!/usr/bin/env bash
# Frame rate of the scene on Mesa's CPU Vulkan device (lavapipe) under Xvfb at 1280 x 720, on the
# default settings of that device, for each airfield. Presented frames are counted by Mesa's overlay
# layer for a swap chain and by bench/window_frames.c (preloaded) for frames shown through the window's
# own pixel buffer (the program's own "FPS: N" line is 1/step with the step capped, so it cannot read
# below 20).
# A network radio is connected so no radio card covers the scene. Per airfield and program it prints:
#   median and p5    presented frames per second over half-second windows after WARM seconds
#   first-s          seconds from start to the first scene frame (the first "FPS:" line comes one
#                    second after the frame loop starts, so that second is taken off)
#   main, queue      CPU ms per presented frame of the program's main thread and of its busiest other
#                    thread (lavapipe's queue thread: it shades, clips and bins every vertex)
#   raster           mean CPU ms per frame of the llvmpipe-N rasteriser threads (fragment work)
#   rest             the program's other threads together (loaders, sound, network)
#   llvm%            share of perf samples inside libLLVM (shaders compiled in the steady frame), when
#                    perf is installed; sampled for HALVEX_BENCH_PERF_SECONDS after the measured window,
#                    as the sampling itself costs the frame rate a few frames per second
# Several programs are measured airfield by airfield in turn, so a busy machine weighs on them alike
# (for example the unchanged program first as "before"). The machine's load is printed with each line.
# Works under `taskset -c 0,1 bench/scene_fps.sh ...` for a 2-core figure (the affinity is inherited).
# Usage: bench/scene_fps.sh <halvex-air> [<halvex-air> ...]
#   HALVEX_BENCH_AIRFIELDS  space-separated list (default: base snow road valley lake beach)
#   HALVEX_BENCH_SECONDS    measured seconds per run (default 15); HALVEX_BENCH_WARM warm-up (default 20)
#   HALVEX_BENCH_PERF_SECONDS  seconds of perf sampling after the measured window (default 4)
#   HALVEX_BENCH_SETTINGS   extra settings lines, \n-separated (for example "graphics 0")
set -u
[ $# -ge 1 ] || { echo "usage: scene_fps.sh <halvex-air> [<halvex-air> ...]" >&2; exit 2; }
if [ "${HALVEX_BENCH_INNER:-}" != 1 ]; then
  HALVEX_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi

seconds=${HALVEX_BENCH_SECONDS:-15}
warm=${HALVEX_BENCH_WARM:-20}
extra=${HALVEX_BENCH_SETTINGS:-}
work=$(mktemp -d /tmp/halvex-fps-XXXXXX)
pid=""; radio=""
trap 'kill $pid $radio 2>/dev/null; rm -rf "$work"' EXIT
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export VK_ICD_FILENAMES=${VK_ICD_FILENAMES:-/usr/share/vulkan/icd.d/lvp_icd.x86_64.json}
unset HALVEXAIR_VALIDATE
cc -shared -fPIC -O2 -o "$work/window_frames.so" "$(dirname "$0")/window_frames.c" -ldl || exit 1

# CPU ticks (user + system) per thread: "name#tid ticks".
threads() { for t in /proc/$1/task/*; do printf '%s#%s %s\n' "$(cat $t/comm)" "${t##*/}" "$(awk '{print $14+$15}' $t/stat)"; done | sort; }

echo "cpus $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), warm-up ${warm} s, measured ${seconds} s"
printf '%-7s %-3s %7s %7s %8s %7s %7s %7s %7s %6s %6s\n' airfield run median p5 first-s main queue raster rest llvm% load
for airfield in ${HALVEX_BENCH_AIRFIELDS:-base snow road valley lake beach}; do
  run=0
  for program in "$@"; do
    run=$((run + 1))
    program=$(readlink -f "$program")
    rm -rf "$work/home" "$work/ov.csv" "$work/perf.data"
    : >"$work/ov.csv"
    mkdir -p "$work/home/.config/halvex-air"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
    export HALVEXAIR_RADIO_PORT=$((20000 + RANDOM % 20000))
    printf 'airfield %s\nlanguage en\nsim_over_wifi 1\n%b\n' "$airfield" "$extra" >"$XDG_CONFIG_HOME/halvex-air/halvex-air.cfg"
    start=$(date +%s.%N)
    (cd "$(dirname "$program")" && exec env VK_INSTANCE_LAYERS=VK_LAYER_MESA_overlay \
      VK_LAYER_MESA_OVERLAY_CONFIG="output_file=$work/ov.csv,fps,no_display,log_interval=500" \
      LD_PRELOAD="$work/window_frames.so" HALVEX_WINDOW_FRAMES="$work/ov.csv" \
      "$program") >"$work/out.txt" 2>"$work/err.txt" &
    pid=$!
    python3 - "$HALVEXAIR_RADIO_PORT" "$((warm + seconds + 30))" >/dev/null 2>&1 <<'PY' &
import socket, struct, sys, time
port, end = int(sys.argv[1]), time.time() + float(sys.argv[2]); s = None
while time.time() < end and s is None:
    try: s = socket.create_connection(("127.0.0.1", port), timeout=2)
    except OSError: time.sleep(0.3)
while s and time.time() < end:
    s.sendall(struct.pack("<19h", *([0] * 19))); time.sleep(0.02)
PY
    radio=$!
    first=""
    deadline=$(( $(date +%s) + 60 ))
    while [ -z "$first" ] && [ "$(date +%s)" -lt $deadline ] && kill -0 $pid 2>/dev/null; do
      if grep -aq '^FPS: ' "$work/out.txt"; then first=$(date +%s.%N); fi
      sleep 0.02
    done
    sleep "$warm"
    if [ -z "$first" ] || ! kill -0 $pid 2>/dev/null; then
      printf '%-7s %-3s %7s\n' "$airfield" "$run" "no scene"
      kill -KILL $pid $radio 2>/dev/null; wait $pid 2>/dev/null
      continue
    fi
    threads $pid >"$work/a"; la=$(wc -l <"$work/ov.csv")
    sleep "$seconds"
    threads $pid >"$work/b"; lb=$(wc -l <"$work/ov.csv")
    load=$(cut -d' ' -f1 /proc/loadavg)
    if command -v perf >/dev/null; then
      perf record -q -p $pid -o "$work/perf.data" -- sleep "${HALVEX_BENCH_PERF_SECONDS:-4}" >/dev/null 2>&1
    fi
    kill -TERM $pid 2>/dev/null; wait $pid 2>/dev/null
    kill $radio 2>/dev/null; wait $radio 2>/dev/null
    # Overlay lines after the header: "device, format, fps, ..." per half second.
    sed -n "$((la + 1)),${lb}p" "$work/ov.csv" | awk -F', ' '$3 ~ /^[0-9.]+$/ {print $3}' | sort -n >"$work/fps.txt"
    n=$(wc -l <"$work/fps.txt")
    if [ "$n" -eq 0 ]; then median=0; p5=0; mean=0; else
      median=$(sed -n "$(( (n + 1) / 2 ))p" "$work/fps.txt")
      p5=$(sed -n "$(( n * 5 / 100 + 1 ))p" "$work/fps.txt")
      mean=$(awk '{s += $1} END {print s / NR}' "$work/fps.txt")
    fi
    firstFrame=$(awk -v a="$first" -v b="$start" 'BEGIN { printf "%.2f", a - b - 1 }')
    split=$(join "$work/a" "$work/b" | awk -v main="halvex-air#$pid" -v f="$mean" -v s="$seconds" -v hz="$(getconf CLK_TCK)" '
      { ms = (f > 0) ? ($3 - $2) / hz * 1000 / (f * s) : 0 }
      $1 == main { m = ms; next }
      $1 ~ /^llvmpipe-/ { r += ms; nr++; next }
      { other[$1] = ms; if (ms > q) { q = ms; qn = $1 } }
      END { for (t in other) if (t != qn) rest += other[t];
            printf "%.1f %.1f %.1f %.1f", m, q, nr ? r / nr : 0, rest }')
    llvm=-
    if [ -f "$work/perf.data" ]; then
      llvm=$(perf report -i "$work/perf.data" --stdio --sort dso 2>/dev/null | awk '/libLLVM/ {sub("%", "", $1); print $1}')
      llvm=${llvm:-0}
    fi
    read -r mainMs queueMs rasterMs restMs <<<"$split"
    printf '%-7s %-3s %7.1f %7.1f %8s %7s %7s %7s %7s %6s %6s\n' "$airfield" "$run" "$median" "$p5" "$firstFrame" \
      "$mainMs" "$queueMs" "$rasterMs" "$restMs" "$llvm" "$load"
  done
done
