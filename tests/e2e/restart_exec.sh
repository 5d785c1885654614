#!/usr/bin/env bash
# A restart replaces the process by the program started again with the same arguments, in the
# program's folder. Usage: restart_exec.sh <path of restart_helper>
set -u
helper=$1
work=$(mktemp -d /tmp/halvex-e2e-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HALVEX_RESTART_MARKER="$work/restarted"
folder=$(cd "$(dirname "$helper")" && pwd -P)
# Started by a path relative to the folder above its own, which the helper leaves for its own folder
# at once: a restart that ran the command line's own path would not find the program again.
out=$(cd "$folder/.." && timeout 20 "./${folder##*/}/${helper##*/}" "first arg" "" "x=1" 2>&1)
code=$?
echo "$out"
[ "$code" = 0 ] || { echo "FAIL: exit code $code"; exit 1; }
[ "$(grep -c '^run ' <<<"$out")" = 2 ] || { echo "FAIL: expected two runs"; exit 1; }
first=$(grep '^run ' <<<"$out" | head -1)
second=$(grep '^run ' <<<"$out" | tail -1)
[ "$first" = "$second" ] || { echo "FAIL: the runs differ"; exit 1; }
grep -qF "cwd=$folder args=[first arg][][x=1]" <<<"$first" || { echo "FAIL: wrong folder or arguments"; exit 1; }
echo "PASS: restart"
