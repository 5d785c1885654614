#!/usr/bin/env bash
# Sets the machine up, builds, and starts the simulator (under Xvfb with lavapipe without a display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DHALVEX_BUILD_TESTS=OFF -DHALVEX_BUILD_BENCH=OFF
exe="$root/build/bin/halvex-air"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
fi
# No display: a virtual one, and Mesa's CPU Vulkan device.
export VK_ICD_FILENAMES=${VK_ICD_FILENAMES:-/usr/share/vulkan/icd.d/lvp_icd.x86_64.json}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
exec xvfb-run -a -s "-screen 0 1280x800x24" "$exe"
