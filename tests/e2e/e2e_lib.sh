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
# Vulkan device, validation on, no radio overrides. Sets $settings_dir.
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

# Starts the program $1 in the background with its outputs in $work; sets $pid.
start_program() {
  "$1" >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
}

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

# Sends SIGTERM and waits up to 15 s for the exit; sets $code.
stop_program() {
  kill -TERM "$pid" 2>/dev/null
  local deadline=$((SECONDS + 15))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    fail "no exit within 15 s after SIGTERM"
  fi
  wait "$pid"
  code=$?
}

# Fails on any line of the validation messenger; $1 (optional) names the run.
no_validation_messages() {
  if grep -aq '^validation layer: ' "$work/err.txt"; then fail "${1:+$1: }validation messages"; fi
}
