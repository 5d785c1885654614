#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test: the full build (unit, content and
# end-to-end tests), then the unit tests again built with AddressSanitizer and UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${HALVEX_BUILD_ROOT:-$root/build-test}
jobs=$(nproc)
"$root/scripts/deps.sh"

export VK_ICD_FILENAMES=${VK_ICD_FILENAMES:-/usr/share/vulkan/icd.d/lvp_icd.x86_64.json}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

echo "== sanitizer build (AddressSanitizer + UBSan): unit tests"
"$root/scripts/build.sh" "$out/asan" -DCMAKE_BUILD_TYPE=Debug -DHALVEX_SANITIZE=ON \
  -DHALVEX_BUILD_PROGRAM=OFF -DHALVEX_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$out/asan" -L unit -j "$jobs" --output-on-failure

echo "== full build: every test"
"$root/scripts/build.sh" "$out/release" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$out/release" -j "$jobs" --output-on-failure
