#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, only those missing.
set -euo pipefail
packages=(
  build-essential clang cmake ninja-build pkg-config glslc
  libsdl2-dev libx11-dev libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers
  libopenal-dev libimgui-dev libbullet-dev libstb-dev libtinyobjloader-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  liblz4-dev libxxhash-dev libsodium-dev libfftw3-dev libpng-dev fonts-dejavu-core
  xvfb xauth locales xdotool x11-xkb-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Seconds to wait in all for another package manager (a fresh machine's automatic updates at first
# boot, a second run installing at the same time) to let go of its locks.
lock_wait_s=${HALVEX_APT_LOCK_WAIT_S:-300}
apt_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# The processes holding one of the package manager's locks, as "pid (name)" words; empty when none.
# Read from the kernel's table of file locks (apt takes fcntl locks), so nothing extra is installed.
apt_lock_holders() {
  local lock id holders=()
  for lock in "${apt_locks[@]}"; do
    [ -e "$lock" ] || continue
    id=$(stat -c '%Hd %Ld %i' "$lock" | { read -r major minor inode; printf '%02x:%02x:%s' "$major" "$minor" "$inode"; })
    while read -r pid; do
      holders+=("$pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo '?'))")
    done < <(awk -v id="$id" '$6 == id { print $5 }' /proc/locks | sort -u)
  done
  [ ${#holders[@]} -eq 0 ] || printf '%s\n' "${holders[@]}" | sort -u | paste -sd, - | sed 's/,/, /g'
}

# apt-get with the arguments, waiting while another process holds the package manager's locks: apt
# waits for dpkg's lock itself (DPkg::Lock::Timeout), but an update gives up at once on the lists'
# lock, so after a failure while a lock is held the command runs again once the lock is free, until
# lock_wait_s has passed. Ends the script on any other failure (apt has said why) and when the lock is
# still held then.
apt_get() {
  local deadline=$((SECONDS + lock_wait_s)) holders
  while :; do
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" &&
      return 0
    holders=$(apt_lock_holders)
    [ -n "$holders" ] || exit 1
    if [ $SECONDS -lt "$deadline" ]; then
      echo "Waiting up to $((deadline - SECONDS)) s for the package manager: its lock is held by process $holders"
    fi
    while [ -n "$holders" ] && [ $SECONDS -lt "$deadline" ]; do
      sleep 1
      holders=$(apt_lock_holders)
    done
    if [ -n "$holders" ]; then
      echo "The package manager is still busy after ${lock_wait_s} s: its lock is held by process $holders." \
        "Run this again once it has finished." >&2
      exit 1
    fi
  done
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The settings tests read and write numbers under a German locale (decimal comma).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
