# Shared by the end-to-end scripts (sourced, after a script has read its arguments): the failure
# report, the run inside Xvfb, the isolated home, and starting, watching and stopping the program.
# The program under test writes to $work/out.txt and $work/err.txt; its process id is $pid.

# Lines of each output that `fail` shows; empty shows the whole file.
E2E_FAIL_TAIL=${E2E_FAIL_TAIL:-}
# Seconds between two looks at the program's output.
E2E_POLL=${E2E_POLL:-0.2}

# Prints the file $1, or its last $E2E_FAIL_TAIL lines.
e2e_show() {
  if [ -n "$E2E_FAIL_TAIL" ]; then tail -"$E2E_FAIL_TAIL" "$1" 2>/dev/null; else cat "$1" 2>/dev/null; fi
}

# What a failure shows of the run; a script may define its own after sourcing this file.
e2e_fail_details() {
  echo "--- stdout"; e2e_show "$work/out.txt"; echo "--- stderr"; e2e_show "$work/err.txt"
}

fail() { echo "FAIL: $*"; [ -n "${work:-}" ] && e2e_fail_details; exit 1; }

# Runs the calling script again inside its own X server; returns at once when already inside.
# $1: the screen (e.g. 1280x720x24), empty for xvfb-run's default; the rest: the script's arguments.
e2e_under_xvfb() {
  [ "${HALVEX_E2E_INNER:-}" = 1 ] && return 0
  local screen=$1
  shift
  if [ -n "$screen" ]; then
    HALVEX_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 $screen" bash "$0" "$@"
  fi
  HALVEX_E2E_INNER=1 exec xvfb-run -a bash "$0" "$@"
}

# Makes $work (/tmp/halvex-$1-*, removed at exit; with $2 = kill, $pid and $client_pid are killed at
# exit too), an empty home in it, and the environment every run shares: no audio hardware, the CPU
# Vulkan device, validation on, no radio overrides, a network radio port of its own (tests run in
# parallel). Sets $settings_dir.
e2e_workdir() {
  work=$(mktemp -d "/tmp/halvex-$1-XXXXXX")
  if [ "${2:-}" = kill ]; then
    trap 'kill -KILL ${pid:-} ${client_pid:-} 2>/dev/null; rm -rf "$work"' EXIT
  else
    trap 'rm -rf "$work"' EXIT
  fi
  mkdir -p "$work/home/.config"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
  export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy HALVEXAIR_VALIDATE=1
  export VK_ICD_FILENAMES=${VK_ICD_FILENAMES:-/usr/share/vulkan/icd.d/lvp_icd.x86_64.json}
  unset ZEMRA_HOLD ZEMRA_RESCUE ZEMRA_MODE
  e2e_radio_port
  settings_dir="$XDG_CONFIG_HOME/halvex-air"
}

# Writes the settings file (printf format $1, arguments after it), with the Desktop for screenshots.
e2e_settings() {
  mkdir -p "$settings_dir" "$HOME/Desktop"
  local format=$1
  shift
  # shellcheck disable=SC2059
  printf "$format" "$@" >"$settings_dir/halvex-air.cfg"
}

# Starts the command line $2... in the background with its standard output and error in the file $1.
# The file is emptied here first: the redirection is made by the child, which may run long after
# this returns, and until then a look at the file would find an earlier run's lines. $! is the
# command's process id.
e2e_start_logged() {
  local file=$1
  shift
  : >"$file"
  "$@" >"$file" 2>&1 &
}

# Starts the command line $2... from the folder $1 in the background with its outputs in $work; sets
# $pid. Both outputs are emptied here first, for the reason given at e2e_start_logged.
start_program_in() {
  local dir=$1
  shift
  : >"$work/out.txt"
  : >"$work/err.txt"
  (cd "$dir" && exec "$@") >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
}

# Starts the command line $1... from the current folder as start_program_in does; sets $pid.
start_program() { start_program_in . "$@"; }

# Waits up to $2 seconds for the pattern $1 in the program's standard output.
wait_for_output() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    grep -aq -- "$1" "$work/out.txt" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep "$E2E_POLL"
  done
  return 1
}

# Waits up to $3 seconds until the program has printed $2 lines matching the pattern $1.
wait_for_output_count() {
  local deadline=$((SECONDS + $3))
  while [ "$(grep -ac -- "$1" "$work/out.txt" 2>/dev/null)" -lt "$2" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep "$E2E_POLL"
  done
}

# Waits up to $1 seconds for the program's exit and sets $code; false (the program killed) when it
# did not end in time.
wait_for_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
  fi
  wait "$pid"
  code=$?
}

# Sends SIGTERM and waits up to 15 s for the exit; sets $code.
stop_program() {
  kill -TERM "$pid" 2>/dev/null
  wait_for_exit 15 || fail "no exit within 15 s after SIGTERM"
}

# Fails on any line of the validation messenger; $1 (optional) names the run.
no_validation_messages() {
  if grep -aq '^validation layer: ' "$work/err.txt"; then fail "${1:+$1: }validation messages"; fi
}

# ---- Driving the user interface (xdotool) and what the program writes meanwhile.

# Processes started in the background that e2e_cleanup kills at exit besides $pid and $client_pid.
bg_pids=()

# Installs the exit trap of a run that drives the user interface (call after e2e_workdir: it takes
# over its trap). The window places (imgui.ini) live beside the settings file in the run's own empty
# home, so every run starts with a fresh layout.
e2e_kill_background_at_exit() {
  trap e2e_cleanup EXIT
}

# The exit trap of e2e_kill_background_at_exit: kills what the run started and removes $work.
e2e_cleanup() {
  kill -KILL ${pid:-} ${client_pid:-} "${bg_pids[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

# The program's outputs for a failure report: the last 40 lines of each, standard output without
# the content loader's per-line chatter.
e2e_show_outputs() {
  echo "--- stdout"; grep -av '^ Shape: \|^D): \|^line: ' "$work/out.txt" | tail -40
  echo "--- stderr"; tail -40 "$work/err.txt"
}

# A random free port for the network radio, so that parallel runs do not meet.
e2e_radio_port() {
  local tries
  for tries in 1 2 3 4 5 6 7 8; do
    HALVEXAIR_RADIO_PORT=$((20000 + RANDOM % 20000))
    # A connection taken means someone listens there already.
    (: <"/dev/tcp/127.0.0.1/$HALVEXAIR_RADIO_PORT") 2>/dev/null || break
  done
  export HALVEXAIR_RADIO_PORT
}

# Starts the program $1 and, once its network radio listens, the radio client (the command line
# after $1) with its output in $work/radio.txt; sets $pid and $client_pid.
start_program_and_radio() {
  start_program "$1"
  shift
  wait_for_output '^> Halvex Zemra over network: ' 60 || fail "the network radio did not start"
  e2e_start_logged "$work/radio.txt" "$@"
  client_pid=$!
}

# Gives the program's window the keyboard focus (xdotool's keys go to the focused window).
focus_window() {
  xdotool search --sync --name 'Halvex Air' windowfocus --sync >/dev/null 2>&1
}

# Waits up to $3 seconds for the pattern $2 in the file $1.
wait_for_line_in() {
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -lt $deadline ]; do
    grep -aq -- "$2" "$1" 2>/dev/null && return 0
    sleep "$E2E_POLL"
  done
  return 1
}

# Waits up to $2 seconds for the pattern $1 in the radio client's output.
wait_for_radio() { wait_for_line_in "$work/radio.txt" "$1" "$2"; }

# Waits up to $2 (default 15) seconds for a line matching $1 (a whole-line basic regular expression)
# in the settings file.
wait_for_setting() {
  local deadline=$((SECONDS + ${2:-15}))
  while [ $SECONDS -lt $deadline ]; do
    grep -aqx -- "$1" "$settings_dir/halvex-air.cfg" 2>/dev/null && return 0
    sleep "$E2E_POLL"
  done
  return 1
}

# A click at (x, y) that no frame misses: the move (which shows the cursor), a pause of $3 s, the
# button held for $4 s so that press and release land in different frames, then a pause of $5 s.
# The pauses default to 0.3, 0.25 and 0.4 s; the CPU device draws about 20 frames a second. (The
# menus of the bar do not open on a press released before the next frame.) A button that repeats
# while held takes e2e_tap_click instead.
e2e_click() {
  xdotool mousemove "$1" "$2"
  sleep "${3:-0.3}"
  xdotool mousedown 1
  sleep "${4:-0.25}"
  xdotool mouseup 1
  sleep "${5:-0.4}"
}

# A click at (x, y) on a button that repeats while held (the step buttons of number fields): at most
# one step. The move, a pause of $3 s (default 0.3) for a frame to see the pointer there, the button
# held 0.1 s inside one xdotool run (a second process could start late on a busy machine and stretch
# the hold), then a pause of $4 s (default 0.4). A held button repeats once the library has seen it
# down for its repeat delay (0.275 s), which a 0.1-s hold never reaches; a press and release that
# both fall between two frames (a frame slower than 0.1 s) can be lost, so a caller that can see the
# step in the settings clicks again while it is not there.
e2e_tap_click() {
  xdotool mousemove "$1" "$2"
  sleep "${3:-0.3}"
  xdotool mousedown 1 sleep 0.1 mouseup 1
  sleep "${4:-0.4}"
}

# F10, then the new screenshot copied to $work/$1.png (and into $HALVEX_E2E_KEEP when set); sets
# $shot to the copy. F10 is pressed up to $2 times (default 1), each time waiting $3 s (default 20)
# for the program to report the file: a key can be lost while the window takes the focus.
e2e_screenshot() {
  local before file press deadline
  before=$(grep -ac '^Screenshot: ' "$work/out.txt")
  for press in $(seq 1 "${2:-1}"); do
    xdotool key F10
    deadline=$((SECONDS + ${3:-20}))
    while [ "$(grep -ac '^Screenshot: ' "$work/out.txt")" = "$before" ]; do
      kill -0 "$pid" 2>/dev/null || fail "the program ended before the screenshot ($1)"
      [ $SECONDS -lt $deadline ] || continue 2
      sleep "$E2E_POLL"
    done
    file=$(grep -a '^Screenshot: ' "$work/out.txt" | tail -1 | sed 's/^Screenshot: //')
    [ -s "$file" ] || fail "no file $file ($1)"
    cp "$file" "$work/$1.png"
    if [ -n "${HALVEX_E2E_KEEP:-}" ]; then cp "$file" "$HALVEX_E2E_KEEP/$1.png"; fi
    shot="$work/$1.png"
    return 0
  done
  fail "F10 wrote no screenshot ($1)"
}

# Screenshots named $1 (by e2e_screenshot, two presses) until the command line after $2 succeeds, for
# up to $2 seconds; false when it never does. The command reads the newest picture as $shot: it
# waits for what the program shows but does not print.
e2e_await_shot() {
  local name=$1 deadline=$((SECONDS + $2))
  shift 2
  while :; do
    e2e_screenshot "$name" 2
    "$@" && return 0
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.5
  done
}

# ---- Measurements on the program's output (screenshots, files).

# Runs the measuring command line $2... and stores the one number it prints in the variable named
# $1. A command that fails or prints anything but one number fails the test: call this directly,
# never inside $(...) or a pipe, where `fail` would end only a subshell and a reading that could not
# be taken would pass for one.
e2e_measure() {
  local into=$1 out
  shift
  out=$("$@" 2>"$work/measure-err.txt") || fail "cannot measure: $* ($(head -c 300 "$work/measure-err.txt"))"
  [[ $out =~ ^-?[0-9]+(\.[0-9]+)?$ ]] || fail "cannot measure: $* printed '$(head -c 300 <<<"$out")'"
  printf -v "$into" '%s' "$out"
}

# True when the number $1 is above the number $2 (both as e2e_measure stores them).
e2e_above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 > b + 0) }'; }

# Stores in the variable named $1 the pixels of the box $3..$6 of the picture $2 within $10 of the
# colour $7 $8 $9 in each channel, counted by the screenshot tool $shot_tool (the script sets it).
e2e_count_colour() {
  local into=$1
  shift
  e2e_measure "$into" "$shot_tool" colour "$@"
}

# Stores in the variable named $1 the pixels of the box $3..$6 of the picture $2 that can be a fill of the
# user interface's colour $7 $8 $9 (0..1, as the program writes it) at opacity ${10} (0..1) laid over
# any background, give or take 3: a translucent panel measured so, not by the colour it shows over one
# background, holds over grass, trees, sky or smoke alike.
e2e_count_over() {
  local into=$1
  shift
  e2e_measure "$into" "$shot_tool" over "$@" 3
}

# True when the box $2..$5 of the last screenshot ($shot) holds more than $1 pixels within $9 (default
# 30) of the colour $6 $7 $8; the count is in $pixels. The user interface's colours reach the screen
# brighter than they are written (its sRGB swap chain): take colours from a screenshot.
e2e_shot_shows() {
  e2e_count_colour pixels "$shot" "$2" "$3" "$4" "$5" "$6" "$7" "$8" "${9:-30}"
  [ "$pixels" -gt "$1" ]
}

# Fails unless the program's standard output has exactly one line of the way its frames are shown, the
# one $1 names: window (the window's own pixel buffer, the CPU device's way under X11), swapchain (a
# Vulkan swap chain, as HALVEXAIR_SWAPCHAIN asks) or gpu (a swap chain, the way of a GPU); $2 names the run.
e2e_frames_shown() {
  local line said
  case $1 in
  window) line="> Frames shown through the window's pixel buffer (a CPU device under X11)" ;;
  swapchain) line='> Frames shown through a Vulkan swap chain (HALVEXAIR_SWAPCHAIN set)' ;;
  gpu) line='> Frames shown through a Vulkan swap chain (a GPU)' ;;
  *) fail "e2e_frames_shown: no way $1" ;;
  esac
  said=$(grep -a '^> Frames shown through ' "$work/out.txt")
  [ "$said" = "$line" ] || fail "$2: not \"$line\" but: ${said:-no line of the way frames are shown}"
}
