#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test: the unit tests built with clang,
# AddressSanitizer and UBSan, then the full build with GCC (unit, content and end-to-end tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${HALVEX_BUILD_ROOT:-$root/build-test}
jobs=$(nproc)
# Unit tests mostly wait on timed behaviour (servers timing out, radios falling silent): two per core
# keep the machine busy. An end-to-end test takes two of these slots: one per core, so that each
# program still draws the frames its test waits for.
test_jobs=$((jobs * 2))
"$root/scripts/deps.sh"

export VK_ICD_FILENAMES=${VK_ICD_FILENAMES:-/usr/share/vulkan/icd.d/lvp_icd.x86_64.json}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

# The unit tests built with clang under AddressSanitizer and UBSan, the full build below with GCC: the
# hand-vectorised code (the pack cipher, the ocean FFT) and the golden results hold with either
# compiler. Each test executable runs as a few shards rather than a process per case.
echo "== sanitizer build (clang, AddressSanitizer + UBSan): unit tests"
CC=clang CXX=clang++ "$root/scripts/build.sh" "$out/asan" -DCMAKE_BUILD_TYPE=Debug -DHALVEX_SANITIZE=ON \
  -DHALVEX_BUILD_PROGRAM=OFF -DHALVEX_BUILD_BENCH=OFF -DHALVEX_TEST_SHARDS=3
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$out/asan" -L unit -j "$test_jobs" --output-on-failure

# The content build once with the Makefile generator, which (unlike Ninja) makes no output folders
# of its own: every generator must build the tree. About 80 CPU seconds.
echo "== Makefile generator: content build"
cmake -S "$root" -B "$out/make" -G "Unix Makefiles" -DHALVEX_BUILD_TESTS=OFF -DHALVEX_BUILD_BENCH=OFF >/dev/null
make -C "$out/make" -j "$jobs" --no-print-directory halvex_content >/dev/null
test -s "$out/make/bin/halvex-air.dat"

echo "== full build: every test"
"$root/scripts/build.sh" "$out/release" -DCMAKE_BUILD_TYPE=Release -DHALVEX_TEST_SHARDS=3 \
  -DHALVEX_E2E_PROCESSORS=2
# With end-to-end tests side by side, each program's CPU rasteriser works on one thread: lavapipe's
# own threads would only contend with the other tests (a fifth less CPU for the same pictures).
LP_NUM_THREADS=${LP_NUM_THREADS:-1} ctest --test-dir "$out/release" -j "$test_jobs" --output-on-failure
