#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, when they are missing.
# --clang adds clang with its sanitizer and libFuzzer runtimes (scripts/fuzz.sh, scripts/test.sh's fuzz run).
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsqlite3-dev libpugixml-dev nlohmann-json3-dev libcli11-dev libstb-dev
  libsdl2-dev libgl-dev libglm-dev libimgui-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri xdotool
)
if [ "${1:-}" = "--clang" ]; then
  packages+=(clang libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
