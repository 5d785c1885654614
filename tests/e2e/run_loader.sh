#!/usr/bin/env bash
# The model loader thread on Mesa's CPU Vulkan device under Xvfb, with validation on: another pilot's
# model and its proxy box are built beside running frames and freed at the end; any line of the
# validation messenger fails the test.
# Usage: run_loader.sh <loader_roundtrip> <runtime folder>
set -u
driver=$1
runtime=$2

. "$(dirname "$0")/e2e_lib.sh"
E2E_FAIL_TAIL=40
e2e_under_xvfb 1280x720x24 "$@"
e2e_workdir loader
e2e_settings 'airfield base\nmodel vortex-nitro\nlanguage en\n'

(cd "$runtime" && timeout -s KILL 200 "$driver" raw-700 >"$work/out.txt" 2>"$work/err.txt")
code=$?
grep -a '^loader: ' "$work/out.txt"
[ "$code" = 0 ] || fail "loader driver exit code $code"
grep -aqx 'loader: PASS' "$work/out.txt" || fail "the loader driver did not pass"
grep -aqF "modelLoaderThreadMain: no model.cfg for 'no-such-model'" "$work/err.txt" ||
  fail "no message for the model without model.cfg"
no_validation_messages
echo "PASS: loader"
