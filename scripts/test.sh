#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test: the unit tests built with
# AddressSanitizer and UBSan, the shell, world and flight-model unit tests built with clang, then the
# full build (unit, content and end-to-end tests).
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

# The shell, world and flight model once more built with clang: their hand-vectorised code (the
# pack cipher, the ocean FFT) and golden results must hold with either compiler. Unoptimised, without
# debug information (nothing here is debugged). About 3 CPU minutes.
echo "== clang build: unit tests of app, world and sim"
CC=clang CXX=clang++ cmake -S "$root" -B "$out/clang" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG= -DCMAKE_CXX_FLAGS_DEBUG= -DHALVEX_BUILD_PROGRAM=OFF -DHALVEX_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/clang" -j "$jobs" --target test_app test_world test_sim
for t in test_app test_world test_sim; do
  (cd "$out/clang/tests" && "./$t" --gtest_brief=1)
done

# The content build once with the Makefile generator, which (unlike Ninja) makes no output folders
# of its own: every generator must build the tree. About 80 CPU seconds.
echo "== Makefile generator: content build"
cmake -S "$root" -B "$out/make" -G "Unix Makefiles" -DHALVEX_BUILD_TESTS=OFF -DHALVEX_BUILD_BENCH=OFF >/dev/null
make -C "$out/make" -j "$jobs" --no-print-directory halvex_content >/dev/null
test -s "$out/make/bin/halvex-air.dat"

echo "== full build: every test"
"$root/scripts/build.sh" "$out/release" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$out/release" -j "$jobs" --output-on-failure
